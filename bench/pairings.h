// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Which of our ciphers has a counterpart in Crypto++ or Botan 2, and how each side is keyed so
// that all of them do the same work per block.
#include <cstddef>
#include <string>
#include <vector>

#include "bench/chained_cipher.h"

namespace lumvault::bench {

struct Pairing {
    std::string Label;     // row name in the results: our registered name and key size
    std::size_t KeyBytes;  // our key length
    CipherFactory Ours;
    std::size_t PeerKeyBytes;  // the peers' key length (differs where ours is not standard)
    CipherFactory Cryptopp;    // empty when Crypto++ lacks the algorithm
    CipherFactory Botan;       // empty when Botan lacks it
    std::string Note;          // how the sides differ, if at all
};

std::vector<Pairing> AllPairings();

}  // namespace lumvault::bench
