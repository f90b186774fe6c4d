// SPDX-License-Identifier: GPL-2.0-or-later
// Diamond2 after M. P. Johnson's design: every round substitutes each byte through its own
// key-dependent permutation box, and a fixed bit permutation spreads the bits between rounds.
#include "crypto/ciphers/diamond2.h"

#include <array>
#include <cstring>

#include "crypto/bytes.h"
#include "crypto/errors.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

constexpr std::size_t kBoxBytes = 256;
constexpr std::int32_t kDefaultRounds = 10;

// The standard reflected CRC-32 table (polynomial 0xEDB88320), built by the compiler.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);

// Draws the boxes from the key: a running CRC-32 (never inverted at the end) over the key bytes,
// with the key length folded in at every wrap. Once a box exists, the key bytes are read
// through the box made last, so every box depends on all the boxes before it.
class BoxGenerator {
  public:
    BoxGenerator(const std::uint8_t* key, std::size_t length) : key_(key), length_(length) {}
    ~BoxGenerator() { SecureZero(&acc_, sizeof acc_); }
    BoxGenerator(const BoxGenerator&) = delete;
    BoxGenerator& operator=(const BoxGenerator&) = delete;

    // Fills box with a permutation of 0..255 and makes it the mapping for the next one.
    void MakeBox(std::uint8_t* box) {
        // The positions not yet filled, in increasing order.
        std::uint8_t open[kBoxBytes];
        for (std::size_t i = 0; i < kBoxBytes; ++i) open[i] = static_cast<std::uint8_t>(i);
        std::size_t openCount = kBoxBytes;
        for (int n = 255; n >= 0; --n) {
            const std::uint8_t pos = KeyRand(static_cast<std::uint8_t>(n));
            box[open[pos]] = static_cast<std::uint8_t>(n);
            std::memmove(open + pos, open + pos + 1, openCount - pos - 1);
            --openCount;
        }
        prev_ = box;
    }

  private:
    void Crc(std::uint8_t v) { acc_ = (acc_ >> 8) ^ kCrcTable[(acc_ ^ v) & 0xFF]; }

    // A value in 0..max. Candidates are masked to the next 2^k - 1 and retried when too big;
    // after 97 tries a big candidate is brought down by max, which ends the loop.
    std::uint8_t KeyRand(std::uint8_t max) {
        if (max == 0) return 0;
        std::uint32_t mask = 0;
        while (mask < max) mask = (mask << 1) | 1u;
        std::uint32_t candidate = 0;
        int tries = 0;
        do {
            const std::uint8_t k = key_[ki_];
            Crc(prev_ != nullptr ? prev_[k] : k);
            if (++ki_ == length_) {
                ki_ = 0;
                Crc(static_cast<std::uint8_t>(length_ & 0xFF));
                Crc(static_cast<std::uint8_t>((length_ >> 8) & 0xFF));
            }
            candidate = acc_ & mask;
            if (++tries > 97 && candidate > max) candidate -= max;
        } while (candidate > max);
        return static_cast<std::uint8_t>(candidate);
    }

    const std::uint8_t* key_;
    std::size_t length_;
    std::size_t ki_ = 0;
    std::uint32_t acc_ = 0xFFFFFFFFu;
    const std::uint8_t* prev_ = nullptr;
};

// The block as one little-endian word (byte j in bits 8j..8j+7), so the bit permutation is
// eight masked byte rotations instead of 8 x n single-bit moves.
using Word128 = unsigned __int128;

template <class Word>
inline Word LoadWord(const std::uint8_t* p) {
    if constexpr (sizeof(Word) == 8) {
        return LoadLE64(p);
    } else {
        return (static_cast<Word128>(LoadLE64(p + 8)) << 64) | LoadLE64(p);
    }
}

template <class Word>
inline void StoreWord(std::uint8_t* p, Word w) {
    if constexpr (sizeof(Word) == 8) {
        StoreLE64(p, w);
    } else {
        StoreLE64(p, static_cast<std::uint64_t>(w));
        StoreLE64(p + 8, static_cast<std::uint64_t>(w >> 64));
    }
}

template <class Word>
constexpr Word LowBitOfEveryByte() {
    Word m = 0;
    for (std::size_t j = 0; j < sizeof(Word); ++j) m = (m << 8) | 1u;
    return m;
}

template <class Word>
inline Word RotateBytesDown(Word w, int bytes) {
    constexpr int kBits = 8 * sizeof(Word);
    return (w >> (8 * bytes)) | (w << (kBits - 8 * bytes));
}

template <class Word>
inline Word RotateBytesUp(Word w, int bytes) {
    constexpr int kBits = 8 * sizeof(Word);
    return (w << (8 * bytes)) | (w >> (kBits - 8 * bytes));
}

// Bit b of output byte j is bit b of input byte (j + b) mod n.
template <class Word>
inline Word Permute(Word w) {
    constexpr Word m = LowBitOfEveryByte<Word>();
    Word out = w & m;
    for (int b = 1; b < 8; ++b) out |= RotateBytesDown(w, b) & (m << b);
    return out;
}

// Bit b of output byte j is bit b of input byte (j - b) mod n.
template <class Word>
inline Word PermuteInverse(Word w) {
    constexpr Word m = LowBitOfEveryByte<Word>();
    Word out = w & m;
    for (int b = 1; b < 8; ++b) out |= RotateBytesUp(w, b) & (m << b);
    return out;
}

// One round's n boxes applied to the n bytes.
template <class Word>
inline Word Substitute(const std::uint8_t* boxes, Word w) {
    Word out = 0;
    for (std::size_t j = 0; j < sizeof(Word); ++j) {
        const auto in = static_cast<std::uint8_t>(w >> (8 * j));
        out |= static_cast<Word>(boxes[j * kBoxBytes + in]) << (8 * j);
    }
    return out;
}

template <class Word, Word (*Mix)(Word)>
inline void Rounds(const std::uint8_t* boxes, std::int32_t rounds, std::uint8_t* block) {
    constexpr std::size_t kRoundBytes = sizeof(Word) * kBoxBytes;
    Word w = Substitute(boxes, LoadWord<Word>(block));
    for (std::int32_t r = 1; r < rounds; ++r) {
        boxes += kRoundBytes;
        w = Substitute(boxes, Mix(w));
    }
    StoreWord(block, w);
}

}  // namespace

const std::uint8_t TCipher_Diamond2::ReferenceVector[32] = {
    0x20, 0xB3, 0x58, 0xB4, 0xCE, 0x22, 0xFB, 0x76, 0x2D, 0x3B, 0x93, 0x69, 0x05, 0x9F, 0x06, 0xC7,
    0xE4, 0xF7, 0xC6, 0x9C, 0xE1, 0xDB, 0x55, 0x23, 0x52, 0x70, 0xA1, 0xDF, 0xB1, 0x5E, 0xED, 0x8D};

const std::uint8_t TCipher_Diamond2Lite::ReferenceVector[32] = {
    0x6B, 0x2D, 0x3D, 0xD1, 0xF2, 0xB1, 0x29, 0xFF, 0x55, 0xC8, 0x81, 0xA9, 0xA5, 0x4C, 0x27, 0x7F,
    0x8E, 0xAB, 0x89, 0x71, 0x34, 0xDC, 0xD1, 0xD7, 0x9B, 0x2D, 0x1F, 0xCE, 0x9B, 0x43, 0xC1, 0x45};

const CipherClass& TCipher_Diamond2::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Diamond2>("TCipher_Diamond2");
    return cls;
}

const CipherClass& TCipher_Diamond2Lite::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Diamond2Lite>("TCipher_Diamond2Lite");
    return cls;
}

std::int32_t TCipher_Diamond2::ClampRoundCount(std::int32_t rounds) {
    return rounds >= 5 && rounds <= 15 ? rounds : kDefaultRounds;
}

std::int32_t TCipher_Diamond2Lite::ClampRoundCount(std::int32_t rounds) {
    return rounds >= 4 && rounds <= 30 ? rounds : kDefaultRounds;
}

void TCipher_Diamond2::WipeOwnState() {
    substBoxes_.Release();
    inverseBoxes_.Release();
}

void TCipher_Diamond2::PrepareKeyLoad(const std::uint8_t* /*key*/, std::int32_t& /*size*/) {
    roundCount_ = clampRoundCount_(roundCount_);
}

void TCipher_Diamond2::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    const auto n = static_cast<std::size_t>(BlockBytes());
    const auto boxCount = static_cast<std::size_t>(roundCount_) * n;
    substBoxes_.Allocate(boxCount * kBoxBytes);
    inverseBoxes_.Allocate(boxCount * kBoxBytes);

    BoxGenerator generator(key, static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < boxCount; ++i) generator.MakeBox(substBoxes_.get() + i * kBoxBytes);

    for (std::size_t r = 0; r < static_cast<std::size_t>(roundCount_); ++r) {
        const std::size_t reversed = static_cast<std::size_t>(roundCount_) - 1 - r;
        for (std::size_t j = 0; j < n; ++j) {
            const std::uint8_t* box = substBoxes_.get() + (r * n + j) * kBoxBytes;
            std::uint8_t* inverse = inverseBoxes_.get() + (reversed * n + j) * kBoxBytes;
            for (std::size_t x = 0; x < kBoxBytes; ++x)
                inverse[box[x]] = static_cast<std::uint8_t>(x);
        }
    }
}

// Other ciphers run on a zeroed schedule when called without a key; here there are no boxes to
// read, so that misuse is refused instead of read through a null pointer.
void TCipher_Diamond2::EncryptBlock(std::uint8_t* block) {
    CheckState(substBoxes_.get() != nullptr, "Diamond2 block transform without a key");
    if (BlockBytes() == 16) {
        Rounds<Word128, Permute<Word128>>(substBoxes_.get(), roundCount_, block);
    } else {
        Rounds<std::uint64_t, Permute<std::uint64_t>>(substBoxes_.get(), roundCount_, block);
    }
}

void TCipher_Diamond2::DecryptBlock(std::uint8_t* block) {
    CheckState(inverseBoxes_.get() != nullptr, "Diamond2 block transform without a key");
    if (BlockBytes() == 16) {
        Rounds<Word128, PermuteInverse<Word128>>(inverseBoxes_.get(), roundCount_, block);
    } else {
        Rounds<std::uint64_t, PermuteInverse<std::uint64_t>>(inverseBoxes_.get(), roundCount_,
                                                             block);
    }
}

}  // namespace lumvault
