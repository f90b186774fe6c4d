// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace lumvault {

// Counts the CPUs in the affinity mask, with the standard library's figure as fallback.
int UsableProcessors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // Reached, for one, when the kernel's mask outgrows cpu_set_t; an unknown count, 0, becomes 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace lumvault
