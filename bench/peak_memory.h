// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The process's resident memory and its high-water mark, as Linux reports them in
// /proc/self/status; the mark can be set back to the present use, so each phase of a run gets a
// peak of its own.
namespace lumvault::bench {

// Sets the high-water mark back to the present resident size. False where the system does not
// allow it; peaks then cover everything since the process started.
bool ResetPeakMemory();

// VmHWM and VmRSS in MiB; 0 where they cannot be read.
double PeakMemoryMiB();
double ResidentMemoryMiB();

}  // namespace lumvault::bench
