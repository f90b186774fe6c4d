// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/grey_rows.h"

#include <cstdint>
#include <cstring>

namespace lumvault {
namespace {

// A grey pixel's first two bytes each equal the byte after them; its third byte is compared
// with nothing. Eight pixels are 24 bytes, three 64-bit words: each word is compared with the
// same word one byte further on, and these masks keep the bytes that must be equal.
constexpr std::uint64_t MaskOfBlockWord(int word) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 8; ++i) {
        if ((word * 8 + i) % 3 == 2) continue;
        const int shift = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 8 * i : 8 * (7 - i);
        mask |= std::uint64_t{0xFF} << shift;
    }
    return mask;
}
constexpr std::uint64_t kBlockMasks[3] = {MaskOfBlockWord(0), MaskOfBlockWord(1),
                                          MaskOfBlockWord(2)};

std::uint64_t Word(const std::uint8_t* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

bool RowIsGrey(const std::uint8_t* row, int width) {
    std::uint64_t differences = 0;
    int x = 0;
    // Each block reads one byte past its 24: a block needs a pixel after it in the row.
    for (; x + 8 < width; x += 8, row += 24) {
        for (int w = 0; w < 3; ++w) {
            differences |= (Word(row + 8 * w) ^ Word(row + 8 * w + 1)) & kBlockMasks[w];
        }
    }
    for (; x < width; ++x, row += 3) {
        differences |= static_cast<std::uint64_t>((row[0] ^ row[1]) | (row[1] ^ row[2]));
    }
    return differences == 0;
}

}  // namespace

bool IsAllGrey(ConstPixelRows picture) {
    for (int y = 0; y < picture.Height; ++y) {
        if (!RowIsGrey(picture.Data + y * picture.Stride, picture.Width)) return false;
    }
    return true;
}

}  // namespace lumvault
