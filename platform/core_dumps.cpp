// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define LUMVAULT_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMVAULT_LEAK_CHECKER 1
#endif
#endif

namespace lumvault {

void ForbidCoreDumps() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#ifndef LUMVAULT_LEAK_CHECKER
    // Not in sanitizer builds: the leak checker attaches to the process at exit, which a
    // process that is not dumpable refuses to anyone without CAP_SYS_PTRACE.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

bool CoreDumpsForbidden() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0) {
        return false;
    }
#ifndef LUMVAULT_LEAK_CHECKER
    if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) return false;
#endif
    return true;
}

}  // namespace lumvault
