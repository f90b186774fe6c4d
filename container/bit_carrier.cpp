// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/bit_carrier.h"

#include <algorithm>
#include <string>

#include "crypto/errors.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMVAULT_CARRIER_SSSE3 1
#endif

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

// One row of a walk: count pixels from pixel, count bytes from or to bytes.
inline void EmbedRowPlain(std::uint8_t* pixel, const std::uint8_t* bytes, std::size_t count,
                          const EmbedTables& tables) {
    const auto& red = tables.Channel[0];
    const auto& green = tables.Channel[1];
    const auto& blue = tables.Channel[2];
    for (std::size_t x = 0; x < count; ++x, pixel += 3) {
        const std::uint8_t v = bytes[x];
        pixel[0] = static_cast<std::uint8_t>((pixel[0] & ~kChannelMask[0]) | red[v]);
        pixel[1] = static_cast<std::uint8_t>((pixel[1] & ~kChannelMask[1]) | green[v]);
        pixel[2] = static_cast<std::uint8_t>((pixel[2] & ~kChannelMask[2]) | blue[v]);
    }
}

inline void ExtractRowPlain(const std::uint8_t* pixel, std::uint8_t* bytes, std::size_t count,
                            const ExtractTables& tables) {
    const auto& red = tables.Channel[0];
    const auto& green = tables.Channel[1];
    const auto& blue = tables.Channel[2];
    for (std::size_t x = 0; x < count; ++x, pixel += 3) {
        bytes[x] = red[pixel[0] & 7] | green[pixel[1] & 7] | blue[pixel[2] & 3];
    }
}

#if defined(LUMVAULT_CARRIER_SSSE3)

// Sixteen pixels at a time with byte shuffles, where the processor has them (checked once at
// run time; the plain rows give the same results). Sixteen pixels are 48 bytes, three vectors
// of interleaved red, green and blue; the shuffles move them to and from one vector per
// channel. The embedding tables are a function of each bit on its own, so a channel's value
// for a byte is its value for the low nibble ORed with its value for the high nibble, and each
// nibble is one 16-entry shuffle look-up.
#define LUMVAULT_SSSE3_TARGET __attribute__((target("ssse3")))

bool CpuHasSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

const bool kUseSsse3 = CpuHasSsse3();

constexpr std::size_t kGroup = 16;

// Byte i of packed vector o belongs to channel (16o + i) % 3 of pixel (16o + i) / 3.
struct Shuffles {
    // Packed[o][c]: takes channel c's bytes from its planar vector into packed vector o.
    std::uint8_t Packed[3][3][16];
    // Planar[c][o]: takes channel c's bytes from packed vector o into the planar vector.
    std::uint8_t Planar[3][3][16];
    // Keep[o]: the colour bits that are not carrier places, per byte of packed vector o.
    std::uint8_t Keep[3][16];
    // Low[o]: the carrier places, per byte of packed vector o.
    std::uint8_t Low[3][16];
};

constexpr Shuffles MakeShuffles() {
    Shuffles s{};
    for (int o = 0; o < 3; ++o) {
        for (int i = 0; i < 16; ++i) {
            const int g = 16 * o + i;
            for (int c = 0; c < 3; ++c) {
                s.Packed[o][c][i] = g % 3 == c ? static_cast<std::uint8_t>(g / 3) : 0x80;
                const int from = 3 * i + c;  // planar byte i of channel c
                s.Planar[c][o][i] = from / 16 == o ? static_cast<std::uint8_t>(from % 16) : 0x80;
            }
            s.Keep[o][i] = static_cast<std::uint8_t>(~kChannelMask[g % 3]);
            s.Low[o][i] = kChannelMask[g % 3];
        }
    }
    return s;
}

constexpr Shuffles kShuffles = MakeShuffles();

LUMVAULT_SSSE3_TARGET inline __m128i Load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

LUMVAULT_SSSE3_TARGET inline void Store16(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Returns how many pixels it did: the whole groups of sixteen.
LUMVAULT_SSSE3_TARGET std::size_t EmbedRowSsse3(std::uint8_t* pixel, const std::uint8_t* bytes,
                                                std::size_t count, const EmbedTables& tables) {
    __m128i low[3], high[3], packed[3][3], keep[3];
    for (int c = 0; c < 3; ++c) {
        alignas(16) std::uint8_t lo[16], hi[16];
        for (int n = 0; n < 16; ++n) {
            lo[n] = tables.Channel[c][n];
            hi[n] = tables.Channel[c][n << 4];
        }
        low[c] = Load16(lo);
        high[c] = Load16(hi);
    }
    for (int o = 0; o < 3; ++o) {
        keep[o] = Load16(kShuffles.Keep[o]);
        for (int c = 0; c < 3; ++c) packed[o][c] = Load16(kShuffles.Packed[o][c]);
    }
    const __m128i nibble = _mm_set1_epi8(0x0F);
    std::size_t x = 0;
    for (; x + kGroup <= count; x += kGroup, pixel += 3 * kGroup) {
        const __m128i v = Load16(bytes + x);
        const __m128i lo = _mm_and_si128(v, nibble);
        const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
        __m128i planar[3];
        for (int c = 0; c < 3; ++c) {
            planar[c] = _mm_or_si128(_mm_shuffle_epi8(low[c], lo), _mm_shuffle_epi8(high[c], hi));
        }
        for (int o = 0; o < 3; ++o) {
            const __m128i bits =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(planar[0], packed[o][0]),
                                          _mm_shuffle_epi8(planar[1], packed[o][1])),
                             _mm_shuffle_epi8(planar[2], packed[o][2]));
            std::uint8_t* p = pixel + 16 * o;
            Store16(p, _mm_or_si128(_mm_and_si128(Load16(p), keep[o]), bits));
        }
    }
    return x;
}

LUMVAULT_SSSE3_TARGET std::size_t ExtractRowSsse3(const std::uint8_t* pixel, std::uint8_t* bytes,
                                                  std::size_t count, const ExtractTables& tables) {
    __m128i lookup[3], planar[3][3], low[3];
    for (int c = 0; c < 3; ++c) {
        alignas(16) std::uint8_t entries[16] = {};
        for (int n = 0; n < 8; ++n) entries[n] = tables.Channel[c][n];
        lookup[c] = Load16(entries);
        for (int o = 0; o < 3; ++o) planar[c][o] = Load16(kShuffles.Planar[c][o]);
    }
    for (int o = 0; o < 3; ++o) low[o] = Load16(kShuffles.Low[o]);
    std::size_t x = 0;
    for (; x + kGroup <= count; x += kGroup, pixel += 3 * kGroup) {
        __m128i v[3];
        for (int o = 0; o < 3; ++o) v[o] = _mm_and_si128(Load16(pixel + 16 * o), low[o]);
        __m128i byte = _mm_setzero_si128();
        for (int c = 0; c < 3; ++c) {
            const __m128i channel = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v[0], planar[c][0]),
                                                              _mm_shuffle_epi8(v[1], planar[c][1])),
                                                 _mm_shuffle_epi8(v[2], planar[c][2]));
            byte = _mm_or_si128(byte, _mm_shuffle_epi8(lookup[c], channel));
        }
        Store16(bytes + x, byte);
    }
    return x;
}

#endif

void EmbedRow(std::uint8_t* pixel, const std::uint8_t* bytes, std::size_t count,
              const EmbedTables& tables) {
    std::size_t done = 0;
#if defined(LUMVAULT_CARRIER_SSSE3)
    if (kUseSsse3) done = EmbedRowSsse3(pixel, bytes, count, tables);
#endif
    EmbedRowPlain(pixel + 3 * done, bytes + done, count - done, tables);
}

void ExtractRow(const std::uint8_t* pixel, std::uint8_t* bytes, std::size_t count,
                const ExtractTables& tables) {
    std::size_t done = 0;
#if defined(LUMVAULT_CARRIER_SSSE3)
    if (kUseSsse3) done = ExtractRowSsse3(pixel, bytes, count, tables);
#endif
    ExtractRowPlain(pixel + 3 * done, bytes + done, count - done, tables);
}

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
        colour =
            (colour & ~(1u << position)) | (static_cast<std::uint32_t>(bits[j] & 1) << position);
    }
    return colour;
}

std::int64_t EmbedContainer(PixelRows bitmap, const std::uint8_t* bytes, std::size_t length,
                            const BitSeed& seed, const WorkControl& control) {
    const std::size_t width = static_cast<std::size_t>(std::max(0, bitmap.Width));
    const std::size_t height = static_cast<std::size_t>(std::max(0, bitmap.Height));
    // A container cut short at the last pixel could never be revealed: refuse before writing.
    if (length > width * height) {
        ThrowInvalidArgument("the container has " + std::to_string(length) +
                             " bytes but the picture only " + std::to_string(width * height) +
                             " pixels");
    }
    const EmbedTables tables(seed);
    std::size_t k = 0;
    for (int y = 0; y < bitmap.Height && k < length && width > 0; ++y) {
        std::uint8_t* pixel = bitmap.Data + y * bitmap.Stride;
        const std::size_t count = std::min(width, length - k);
        EmbedRow(pixel, bytes + k, count, tables);
        k += count;
        control.Report(y + 1, bitmap.Height);
        control.ThrowIfStopped();
    }
    return static_cast<std::int64_t>(k);
}

std::vector<std::uint8_t> ExtractContainer(ConstPixelRows bitmap, const BitSeed& seed,
                                           const WorkControl& control) {
    const std::size_t width = static_cast<std::size_t>(std::max(0, bitmap.Width));
    const std::size_t height = static_cast<std::size_t>(std::max(0, bitmap.Height));
    std::vector<std::uint8_t> out(width * height);
    ExtractContainerBytes(bitmap, seed, 0, out.size(), out.data(), control);
    return out;
}

void ExtractContainerBytes(ConstPixelRows bitmap, const BitSeed& seed, std::size_t first,
                           std::size_t count, std::uint8_t* out, const WorkControl& control) {
    const std::size_t width = static_cast<std::size_t>(std::max(0, bitmap.Width));
    if (count == 0 || width == 0) return;
    const ExtractTables tables(seed);
    const std::size_t firstRow = first / width;
    const std::size_t endRow = (first + count + width - 1) / width;
    const int rows = static_cast<int>(endRow - firstRow);
    std::size_t column = first % width;
    for (std::size_t y = firstRow; count > 0; ++y) {
        const std::uint8_t* pixel = bitmap.Data + static_cast<std::ptrdiff_t>(y) * bitmap.Stride;
        const std::size_t n = std::min(width - column, count);
        ExtractRow(pixel + 3 * column, out, n, tables);
        out += n;
        count -= n;
        column = 0;
        control.Report(static_cast<int>(y - firstRow + 1), rows);
        control.ThrowIfStopped();
    }
}

}  // namespace lumvault
