// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Shows Google Benchmark's usual console output and keeps, per benchmark name, the median over
// the repetitions, so the suite can print ratios once every run is done.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumvault::bench {

class ResultCollector final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Bytes per second (median of the repetitions), if the benchmark ran.
    std::optional<double> Throughput(const std::string& name) const;
    // CPU seconds per iteration (median of the repetitions), if the benchmark ran.
    std::optional<double> SecondsPerIteration(const std::string& name) const;
    // A user counter of the benchmark (median of the repetitions), if it was reported.
    std::optional<double> Counter(const std::string& name, const std::string& counter) const;

  private:
    struct Samples {
        std::vector<double> Throughputs;
        std::vector<double> Seconds;
        std::optional<double> MedianThroughput;
        std::optional<double> MedianSeconds;
        std::map<std::string, std::vector<double>> Counters;
        std::map<std::string, double> MedianCounters;
    };
    std::map<std::string, Samples> samples_;
};

}  // namespace lumvault::bench
