// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Another program run as a process and timed from outside: wall time, processor time and the
// peak resident memory the kernel reports for it, so the codec tools and lumvault-cli are
// measured alike, start-up included.
#include <string>
#include <vector>

namespace lumvault::bench {

struct ProcessTimes {
    double Seconds = 0;     // wall clock
    double CpuSeconds = 0;  // user + system
    double PeakMiB = 0;     // the child's maximum resident set
    int ExitStatus = 0;     // as the child exited; -1 when a signal ended it
};

// Runs argv (looked up in PATH) with environment additions ("NAME=value") and standard output
// and error sent to /dev/null. Exits the benchmark with a message when the program cannot be
// started or, unless mayFail, does not succeed, since its figures would mean nothing; a program
// expected to refuse its input passes mayFail.
ProcessTimes RunProcess(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment = {}, bool mayFail = false);

// Folds another run into the best so far: the shortest wall and processor times, and the largest
// peak memory, so a run that happened to be small cannot hide the others.
void KeepBest(ProcessTimes& best, const ProcessTimes& next);

}  // namespace lumvault::bench
