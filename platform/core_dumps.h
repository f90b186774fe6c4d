// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Passwords and keys live in this process's memory while a command runs; a core dump would
// copy them to disk, where no wiping reaches them.

namespace lumvault {

// Turns core dumps off for this process (a core size limit of 0 and the not-dumpable flag, which
// also keeps other processes of the same user from attaching to read its memory). Best effort:
// it cannot fail in a way the programs could act on.
void ForbidCoreDumps();

// Whether this process is in the state ForbidCoreDumps leaves it in.
bool CoreDumpsForbidden();

}  // namespace lumvault
