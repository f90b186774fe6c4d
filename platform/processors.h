// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How many processors this process may run on, for work split across threads.

namespace lumvault {

// The processors the process's affinity allows (a container or taskset may allow fewer than the
// machine has); at least 1.
int UsableProcessors();

}  // namespace lumvault
