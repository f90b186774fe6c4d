// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace lumvault::cli {

ProgressLine::ProgressLine(bool quiet)
    : enabled_(!quiet && ::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() {
    Finish();
}

void ProgressLine::Finish() {
    const std::lock_guard<std::mutex> lock(mutex_);
    enabled_ = false;
    Clear();
}

void ProgressLine::Pause() {
    const std::lock_guard<std::mutex> lock(mutex_);
    Clear();
    shown_.clear();
    start_ = std::chrono::steady_clock::now();
}

void ProgressLine::Clear() {
    if (drawn_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

void ProgressLine::Phase(const std::string& name) {
    Show(name, -1);
}

void ProgressLine::Step(const std::string& name, std::int64_t done, std::int64_t total) {
    Show(name, total > 0 ? static_cast<int>(done * 100 / total) : -1);
}

void ProgressLine::Show(const std::string& name, int percent) {
    if (!enabled_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
    std::string text = name;
    if (percent >= 0) text += " " + std::to_string(percent) + "%";
    if (text == shown_) return;
    shown_ = text;
    drawn_ = true;
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
    std::fflush(stderr);
}

}  // namespace lumvault::cli
