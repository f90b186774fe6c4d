// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/seed_search.h"

#include <algorithm>

#include "container/short_name.h"

namespace lumvault {
namespace {

// Under this seed, bit j of each extracted byte is carrier place j as stored in the pixel.
constexpr BitSeed kPlacesInOrder = {0, 1, 2, 3, 4, 5, 6, 7};

// The byte a pixel's carrier places give under seed: place j travels to bit seed[j].
inline std::uint8_t Reorder(std::uint8_t places, const BitSeed& seed) {
    std::uint8_t byte = 0;
    for (int j = 0; j < 8; ++j) byte |= static_cast<std::uint8_t>(((places >> j) & 1) << seed[j]);
    return byte;
}

int NameRank(const std::string& name) {
    return IsPlainShortName(name) ? 0 : 1;
}

// Whether a hider could have written this header: every writer stores a plain 8.3 name (older
// ones none at all). Under the other seeds that fit the magic the name's bits come out
// scrambled, so this leaves few candidates to search; a header no hider wrote is never searched.
bool WrittenByAHider(const HiddenFileHeader& header) {
    return header.ShortName.empty() || IsPlainShortName(header.ShortName);
}

}  // namespace

std::vector<SeedCandidate> FindSeedCandidates(ConstPixelRows bitmap, const BitSeed& preferred,
                                              std::int32_t magic) {
    const std::size_t pixels = static_cast<std::size_t>(std::max(0, bitmap.Width)) *
                               static_cast<std::size_t>(std::max(0, bitmap.Height));
    if (pixels < static_cast<std::size_t>(kHeaderSize)) return {};
    std::uint8_t places[kHeaderSize];
    ExtractContainerBytes(bitmap, kPlacesInOrder, 0, kHeaderSize, places);

    const auto wanted = static_cast<std::uint32_t>(magic);
    std::vector<SeedCandidate> candidates;
    BitSeed seed = kPlacesInOrder;
    do {
        // The magic's four bytes first: almost every seed fails on them.
        bool magicMatches = true;
        for (int i = 0; i < 4 && magicMatches; ++i) {
            magicMatches = Reorder(places[i], seed) == ((wanted >> (8 * i)) & 0xFF);
        }
        if (!magicMatches) continue;
        std::uint8_t header[kHeaderSize];
        for (int i = 0; i < kHeaderSize; ++i) header[i] = Reorder(places[i], seed);
        auto read = ReadHeader(header, pixels, magic);
        // The seed in use is kept whatever its name says: its header is the user's own.
        if (read && (seed == preferred || WrittenByAHider(*read))) {
            candidates.push_back({seed, *read});
        }
    } while (std::next_permutation(seed.begin(), seed.end()));

    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const SeedCandidate& a, const SeedCandidate& b) {
                         const bool aPreferred = a.Seed == preferred;
                         const bool bPreferred = b.Seed == preferred;
                         if (aPreferred != bPreferred) return aPreferred;
                         return NameRank(a.Header.ShortName) < NameRank(b.Header.ShortName);
                     });
    return candidates;
}

}  // namespace lumvault
