// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The control of one hide or reveal run (PrepareContainer, FindContainer, DecodeContainer,
// SearchSettings): the run reports its progress through it and ends at its next step once a
// stop is requested. The control is fixed when the run starts; the caller keeps the
// std::stop_source and may request the stop from any thread.
#include <cstdint>
#include <exception>
#include <functional>
#include <stop_token>
#include <utility>

namespace lumvault {

// Thrown out of a run whose stop was requested; whatever plain bytes the run held are wiped.
struct WorkStopped : std::exception {
    const char* what() const noexcept override { return "The work was stopped."; }
};

class WorkControl {
  public:
    // done of total units of the step under way (bytes coded, rows read), called on the
    // thread that does the step.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    WorkControl() = default;
    explicit WorkControl(Progress progress, std::stop_token stop = {})
        : progress_(std::move(progress)), stop_(std::move(stop)) {}

    void Report(std::int64_t done, std::int64_t total) const {
        if (progress_) progress_(done, total);
    }
    bool StopRequested() const { return stop_.stop_requested(); }
    void ThrowIfStopped() const {
        if (StopRequested()) throw WorkStopped();
    }

    const Progress& ProgressTarget() const { return progress_; }
    const std::stop_token& StopToken() const { return stop_; }

  private:
    Progress progress_;
    std::stop_token stop_;
};

}  // namespace lumvault
