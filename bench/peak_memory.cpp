// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/peak_memory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace lumvault::bench {
namespace {

// Reads one size from the kernel's status text for this process and converts it from KiB to MiB.
// The peak and the present size differ only in the field asked for; ResetPeakMemory has to run
// before the work whose peak is wanted.
double StatusFieldMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) != 0) continue;
        std::istringstream value(line.substr(field.size() + 1));
        double kib = 0;
        value >> kib;
        return kib / 1024.0;
    }
    return 0;
}

}  // namespace

bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";  // 5: reset the peak resident set size
    // Flushed so that a refused write shows in the stream state returned below.
    clear.flush();
    return static_cast<bool>(clear);
}

double PeakMemoryMiB() {
    return StatusFieldMiB("VmHWM");
}

double ResidentMemoryMiB() {
    return StatusFieldMiB("VmRSS");
}

}  // namespace lumvault::bench
