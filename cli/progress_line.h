// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One updating line on standard error for a command that runs long: the phase and its percent.
// It shows only on a terminal, only without --quiet, and only once the command has run for
// about a second; the line is cleared when the command ends.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace lumvault::cli {

class ProgressLine {
  public:
    explicit ProgressLine(bool quiet);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Safe from any thread: the cover may load while the file is encrypted.
    void Phase(const std::string& name);
    void Step(const std::string& name, std::int64_t done, std::int64_t total);
    // Clears the line and shows nothing more: before the command's own output.
    void Finish();
    // Clears the line before a prompt; it shows again a second after the next step.
    void Pause();

  private:
    void Show(const std::string& name, int percent);
    void Clear();  // with mutex_ held

    bool enabled_;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::string shown_;
    bool drawn_ = false;
};

}  // namespace lumvault::cli
