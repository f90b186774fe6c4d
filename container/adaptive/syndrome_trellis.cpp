// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/adaptive/syndrome_trellis.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include "container/adaptive/trellis_viterbi.h"

namespace lumvault {
namespace {

void CheckShape(std::size_t bits, std::size_t messageBits, std::size_t width) {
    if (width == 0) throw std::invalid_argument("a syndrome-trellis code needs a column");
    if (bits / width != messageBits || bits % width != 0) {
        throw std::invalid_argument("the cover bits are not one block of columns a message bit");
    }
}

// Back from the last block along the kept path: the state before block i's shift is the one
// after it, moved up a row, with the target bit in the lowest row. The path words are loaded
// before the state that picks a bit from them is known.
std::vector<std::uint8_t> FollowPath(std::span<const std::uint8_t> cover,
                                     const trellis::ViterbiInput& input, const std::uint8_t* path) {
    const std::size_t width = input.Columns.size();
    const std::size_t blocks = input.Target.size();
    std::vector<std::uint8_t> stego(cover.size());
    unsigned state = 0;
    for (std::size_t i = blocks; i-- > 0;) {
        state = (state << 1 | input.Target[i]) & (trellis::kStates - 1);
        const std::uint8_t mask = trellis::RowMask(i, blocks);
        for (std::size_t c = width; c-- > 0;) {
            const std::size_t j = i * width + c;
            std::uint64_t low, high;
            std::memcpy(&low, path + j * trellis::kPathBytes, sizeof low);
            std::memcpy(&high, path + j * trellis::kPathBytes + sizeof low, sizeof high);
            const std::uint64_t word = (state & 64) != 0 ? high : low;
            const auto change = static_cast<unsigned>(word >> (state & 63) & 1);
            stego[j] = static_cast<std::uint8_t>((cover[j] & 1) ^ change);
            state ^= input.Columns[c] & mask & (0u - change);
        }
    }
    return stego;
}

}  // namespace

void ExtractSyndrome(std::span<const std::uint8_t> stegoBits, std::span<const std::uint8_t> columns,
                     std::span<std::uint8_t> message) {
    CheckShape(stegoBits.size(), message.size(), columns.size());
    const std::size_t width = columns.size();
    unsigned state = 0;
    const std::uint8_t* bit = stegoBits.data();
    for (std::uint8_t& out : message) {
        for (std::size_t c = 0; c < width; ++c, ++bit) {
            state ^= columns[c] & (trellis::kStates - 1) & (0u - (*bit & 1u));
        }
        out = static_cast<std::uint8_t>(state & 1);
        state >>= 1;
    }
}

std::optional<std::vector<std::uint8_t>> EmbedSyndrome(std::span<const std::uint8_t> coverBits,
                                                       std::span<const float> costs,
                                                       std::span<const std::uint8_t> message,
                                                       std::span<const std::uint8_t> columns) {
    CheckShape(coverBits.size(), message.size(), columns.size());
    if (costs.size() != coverBits.size()) {
        throw std::invalid_argument("a syndrome-trellis cover needs one cost a bit");
    }
    bool costsValid = true;
    for (const float cost : costs) costsValid &= cost >= 0.0f;  // false for NaN too
    if (!costsValid) throw std::invalid_argument("a change cost is negative or NaN");
    // The changes must carry what the cover does not already.
    std::vector<std::uint8_t> target(message.size());
    ExtractSyndrome(coverBits, columns, target);
    for (std::size_t i = 0; i < target.size(); ++i) target[i] ^= message[i] & 1;
    const trellis::ViterbiInput input{costs, target, columns};
    // Every byte is written by the forward pass before the path is followed.
    const auto path =
        std::make_unique_for_overwrite<std::uint8_t[]>(coverBits.size() * trellis::kPathBytes);
    const bool found = trellis::HaveForwardAvx2() ? trellis::ForwardAvx2(input, path.get())
                                                  : trellis::ForwardPlain(input, path.get());
    if (!found) return std::nullopt;
    return FollowPath(coverBits, input, path.get());
}

}  // namespace lumvault
