// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// libsodium must be set up once before its first use; every sealed-container entry calls this.

namespace lumvault {

// Throws when the library cannot start (no source of randomness).
void EnsureSodium();

}  // namespace lumvault
