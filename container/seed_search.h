// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Finding the bit seed a picture was hidden with: the header's magic, read under every
// permutation of 0..7, tells which seeds can have written it.
#include <cstdint>
#include <vector>

#include "container/bit_carrier.h"
#include "container/hidden_file_header.h"

namespace lumvault {

struct SeedCandidate {
    BitSeed Seed;
    HiddenFileHeader Header;  // the header as read under Seed
};

// Every permutation of 0..7 under which the first 24 pixels hold a header with `magic` that a
// hider could have written: its hidden size fits the picture and its stored name is a plain 8.3
// name or empty (`preferred` is kept whatever its name). The magic fixes only the bits it has
// set and clear, so one container can give several candidates; they come in the order worth
// trying: `preferred` first, then seeds whose stored name is a plain 8.3 name, then those with
// an empty name, each group in lexicographic order of the seed. Reads 24 pixels, whatever the size
// of the picture. Empty when no seed gives the magic: nothing is guessed from random pixels.
std::vector<SeedCandidate> FindSeedCandidates(ConstPixelRows bitmap, const BitSeed& preferred,
                                              std::int32_t magic);

}  // namespace lumvault
