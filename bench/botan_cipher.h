// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Botan 2's side of a comparison.
#include <string>

#include "bench/chained_cipher.h"

namespace lumvault::bench {

// The block cipher of that name in Botan's "<name>/CBC/NoPadding" mode.
CipherFactory BotanCbc(std::string name);
// Botan's RC4 key stream; a stream cipher has no CBC, so both directions XOR the stream.
CipherFactory BotanRc4();

}  // namespace lumvault::bench
