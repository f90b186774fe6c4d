// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/result_collector.h"

#include <algorithm>

namespace lumvault::bench {
namespace {

// Gathers the figures of finished benchmark runs while the console reporter prints them, and hands
// out one median per benchmark name afterwards. ReportRuns stores each usable run in samples_,
// keeping the library's own median aggregate apart from the single repetitions. The three lookups
// prefer that aggregate and otherwise work a median out of the repetitions, so they have an answer
// only once the runs have been reported.
double Median(std::vector<double> values) {
    // The vector came by value, so sorting it leaves the stored samples in the order they arrived.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the middle pair: 1, 2, 4, 10 gives (2 + 4) / 2 = 3. With no values
    // the index would fall outside the vector, so callers check for that first.
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double SecondsPerUnit(benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        default:
            return 1.0;
    }
}

}  // namespace

void ResultCollector::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Skipped before samples_ is touched, so a benchmark that only failed has no entry and its
        // lookups return nullopt.
        if (run.error_occurred) continue;
        Samples& s = samples_[run.run_name.str()];
        const auto rate = run.counters.find("bytes_per_second");
        // The adjusted time is per iteration but in the run's own unit: 2.5 in milliseconds
        // becomes 0.0025 s, which keeps benchmarks with different units comparable.
        const double seconds = run.GetAdjustedCPUTime() * SecondsPerUnit(run.time_unit);
        if (run.run_type == Run::RT_Aggregate) {
            // Other aggregates, such as the mean or the deviation, must not end up among the
            // medians.
            if (run.aggregate_name != "median") continue;
            if (rate != run.counters.end()) s.MedianThroughput = rate->second.value;
            s.MedianSeconds = seconds;
            for (const auto& [key, counter] : run.counters) s.MedianCounters[key] = counter.value;
        } else {
            if (rate != run.counters.end()) s.Throughputs.push_back(rate->second.value);
            s.Seconds.push_back(seconds);
            for (const auto& [key, counter] : run.counters)
                s.Counters[key].push_back(counter.value);
        }
    }
}

std::optional<double> ResultCollector::Throughput(const std::string& name) const {
    const auto it = samples_.find(name);
    if (it == samples_.end()) return std::nullopt;
    // This tests whether a median is present, not its value, so a median of 0 is still returned.
    if (it->second.MedianThroughput) return it->second.MedianThroughput;
    if (it->second.Throughputs.empty()) return std::nullopt;
    return Median(it->second.Throughputs);
}

std::optional<double> ResultCollector::SecondsPerIteration(const std::string& name) const {
    const auto it = samples_.find(name);
    if (it == samples_.end()) return std::nullopt;
    if (it->second.MedianSeconds) return it->second.MedianSeconds;
    if (it->second.Seconds.empty()) return std::nullopt;
    return Median(it->second.Seconds);
}

std::optional<double> ResultCollector::Counter(const std::string& name,
                                               const std::string& counter) const {
    const auto it = samples_.find(name);
    if (it == samples_.end()) return std::nullopt;
    const auto median = it->second.MedianCounters.find(counter);
    if (median != it->second.MedianCounters.end()) return median->second;
    const auto values = it->second.Counters.find(counter);
    if (values == it->second.Counters.end() || values->second.empty()) return std::nullopt;
    return Median(values->second);
}

}  // namespace lumvault::bench
