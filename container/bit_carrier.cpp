#include "container/bit_carrier.h"

#include <algorithm>

namespace lumvault {
namespace {

// Carrier places 0..2 are red bits 0..2, places 3..5 green bits 0..2, places 6..7 blue bits 0..1.
constexpr int kPlaceChannel[8] = {0, 0, 0, 1, 1, 1, 2, 2};
constexpr int kPlaceBit[8] = {0, 1, 2, 0, 1, 2, 0, 1};
constexpr std::uint8_t kChannelMask[3] = {0x07, 0x07, 0x03};

// For every byte value, the low bits each channel takes when hiding it.
struct EmbedTables {
    std::uint8_t Channel[3][256];
    explicit EmbedTables(const BitSeed& seed) {
        for (int v = 0; v < 256; ++v) {
            std::uint8_t low[3] = {0, 0, 0};
            for (int j = 0; j < 8; ++j) {
                // An entry outside 0..7 names no bit of the byte and carries 0.
                const int bit = seed[j] < 8 ? (v >> seed[j]) & 1 : 0;
                low[kPlaceChannel[j]] |= static_cast<std::uint8_t>(bit << kPlaceBit[j]);
            }
            for (int c = 0; c < 3; ++c) Channel[c][v] = low[c];
        }
    }
};

// For every value of a channel's carrier bits, the byte bits they give back. Where the seed names
// one bit more than once, the last place that names it decides, as when the places are read in
// order and each sets its bit.
struct ExtractTables {
    std::uint8_t Channel[3][8] = {};
    explicit ExtractTables(const BitSeed& seed) {
        int lastPlace[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        for (int j = 0; j < 8; ++j) {
            if (seed[j] < 8) lastPlace[seed[j]] = j;
        }
        for (int c = 0; c < 3; ++c) {
            for (int value = 0; value < 8; ++value) {
                std::uint8_t byte = 0;
                for (int j = 0; j < 8; ++j) {
                    if (kPlaceChannel[j] != c || seed[j] >= 8 || lastPlace[seed[j]] != j) continue;
                    byte |= static_cast<std::uint8_t>(((value >> kPlaceBit[j]) & 1) << seed[j]);
                }
                Channel[c][value] = byte;
            }
        }
    }
};

}  // namespace

std::int64_t PackBitSeed(const BitSeed& seed) {
    std::uint64_t packed = 0;
    for (int j = 7; j >= 0; --j) packed = (packed << 8) | seed[j];
    return static_cast<std::int64_t>(packed);
}

BitSeed UnpackBitSeed(std::int64_t packed) {
    BitSeed seed{};
    auto bits = static_cast<std::uint64_t>(packed);
    for (int j = 0; j < 8; ++j, bits >>= 8) seed[j] = static_cast<std::uint8_t>(bits);
    return seed;
}

bool IsPermutation(const BitSeed& seed) {
    BitSeed sorted = seed;
    std::sort(sorted.begin(), sorted.end());
    for (int j = 0; j < 8; ++j) {
        if (sorted[j] != j) return false;
    }
    return true;
}

std::uint32_t MergeBitsIntoPixel(std::uint32_t colour, const std::uint8_t bits[8]) {
    for (int j = 0; j < 8; ++j) {
        const int position = 8 * kPlaceChannel[j] + kPlaceBit[j];
        colour = (colour & ~(1u << position)) | (static_cast<std::uint32_t>(bits[j] & 1) << position);
    }
    return colour;
}

std::int64_t EmbedContainer(PixelRows bitmap, const std::uint8_t* bytes, std::size_t length,
                            const BitSeed& seed, const RowProgress& progress) {
    const EmbedTables tables(seed);
    const auto& red = tables.Channel[0];
    const auto& green = tables.Channel[1];
    const auto& blue = tables.Channel[2];
    std::size_t k = 0;
    for (int y = 0; y < bitmap.Height && k < length; ++y) {
        std::uint8_t* pixel = bitmap.Data + y * bitmap.Stride;
        const std::size_t count = std::min<std::size_t>(bitmap.Width, length - k);
        for (std::size_t x = 0; x < count; ++x, pixel += 3) {
            const std::uint8_t v = bytes[k + x];
            pixel[0] = static_cast<std::uint8_t>((pixel[0] & ~kChannelMask[0]) | red[v]);
            pixel[1] = static_cast<std::uint8_t>((pixel[1] & ~kChannelMask[1]) | green[v]);
            pixel[2] = static_cast<std::uint8_t>((pixel[2] & ~kChannelMask[2]) | blue[v]);
        }
        k += count;
        if (progress) progress(y + 1, bitmap.Height);
    }
    return static_cast<std::int64_t>(k);
}

std::vector<std::uint8_t> ExtractContainer(ConstPixelRows bitmap, const BitSeed& seed,
                                           const RowProgress& progress) {
    const ExtractTables tables(seed);
    const auto& red = tables.Channel[0];
    const auto& green = tables.Channel[1];
    const auto& blue = tables.Channel[2];
    const std::size_t width = static_cast<std::size_t>(std::max(0, bitmap.Width));
    const std::size_t height = static_cast<std::size_t>(std::max(0, bitmap.Height));
    std::vector<std::uint8_t> out(width * height);
    std::uint8_t* target = out.data();
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* pixel = bitmap.Data + static_cast<std::ptrdiff_t>(y) * bitmap.Stride;
        for (std::size_t x = 0; x < width; ++x, pixel += 3) {
            *target++ = red[pixel[0] & 7] | green[pixel[1] & 7] | blue[pixel[2] & 3];
        }
        if (progress) progress(static_cast<int>(y + 1), bitmap.Height);
    }
    return out;
}

}  // namespace lumvault
