// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/process_timer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs a program as a child process and reports its times, peak memory and exit status. RunProcess
// prepares the argument and environment arrays, takes the wall time from just before fork until
// wait4 returns, and reads processor time and memory from the usage wait4 fills in for that child.
// KeepBest folds repeated runs into one result.
extern char** environ;

namespace lumvault::bench {
namespace {

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& word : argv) text += (text.empty() ? "" : " ") + word;
    return text;
}

}  // namespace

ProcessTimes RunProcess(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment, bool mayFail) {
    // Everything the child needs is built before fork: only exec-safe calls run after it.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    env.reserve(environment.size() + 1);
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    for (char** e = environ; *e != nullptr; ++e) {
        const char* equals = std::strchr(*e, '=');
        // The length includes the equals sign, so names must match whole: an inherited PATH=/bin
        // gives 5 and is replaced by an added PATH=/x, but not by PATHEXT=/x. An entry without the
        // sign gives 0 and is passed on.
        const std::size_t nameLength = equals ? static_cast<std::size_t>(equals - *e) + 1 : 0;
        const bool replaced = std::any_of(environment.begin(), environment.end(), [&](auto& s) {
            return nameLength > 0 && s.compare(0, nameLength, *e, nameLength) == 0;
        });
        if (!replaced) env.push_back(*e);
    }
    env.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvpe(args[0], args.data(), env.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        std::exit(1);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // 127 is what the child exits with when exec fails, so it is fatal even with mayFail; a
    // program that returns 127 itself is treated alike.
    if (exitStatus == 127 || (!mayFail && exitStatus != 0)) {
        std::fprintf(stderr, "failed (status %d): %s\n", status, Joined(argv).c_str());
        std::exit(1);
    }
    return {wall, Seconds(usage.ru_utime) + Seconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024.0, exitStatus};
}

// Each figure is chosen by itself, so the three may come from different runs, and ExitStatus stays
// that of best. Start best from a real run: in a default one the times are 0 and the minimum would
// stay 0.
void KeepBest(ProcessTimes& best, const ProcessTimes& next) {
    best.Seconds = std::min(best.Seconds, next.Seconds);
    best.CpuSeconds = std::min(best.CpuSeconds, next.CpuSeconds);
    best.PeakMiB = std::max(best.PeakMiB, next.PeakMiB);
}

}  // namespace lumvault::bench
