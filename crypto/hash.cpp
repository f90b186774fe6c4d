// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/hash.h"

#include <bit>
#include <cstring>
#include <utility>

#include "crypto/bytes.h"
#include "platform/secure_wipe.h"

namespace lumvault {

// Computes message digests and lets a digest object take part in a protection chain, where it can
// also scramble a buffer or XOR it with a key stream. A digest is made by Start, any number of
// Absorb calls and Finish, after which DigestBytes points at the result inside the object. THash
// maps the chunk actions onto those calls, THash_MD4 cuts the input into 64-byte blocks and pads
// the last one, and THash_RipeMD256 supplies the start values and the block function. The state
// words serve as both running state and digest, so whatever changes the digest bytes also changes
// what a later Absorb builds on.
static_assert(std::endian::native == std::endian::little,
              "the digest is read straight from the state words, least significant byte first");

THash::~THash() = default;

// Both calls here are virtual. From the destructor of THash itself they would reach pure virtual
// functions, so the concrete class has to make this call while it is still whole.
void THash::ZeroDigest() {
    SecureZero(DigestBytes(), static_cast<std::size_t>(DigestLength()));
}

void THash::Start() {}

void THash::Finish() {
    NotifyFinished();
}

// The next protection scrambles the digest in place, so with a chain attached DigestBytes no
// longer holds the plain hash of the message.
void THash::NotifyFinished() {
    if (NextProtection() != nullptr) {
        NextProtection()->ProcessBuffer(DigestBytes(), DigestLength(),
                                        ProtectionAction::ActScramble);
    }
}

void THash::ChunkStart(ProtectionAction action) {
    Start();
    // Mixing the time into the fresh state makes the wipe pattern differ between runs; from the
    // fixed start values alone, equal data would always be overwritten with equal bytes.
    if (action == ProtectionAction::ActWipe) {
        ScrambleWithSeed(TimeSeed(), DigestBytes(), DigestLength());
    }
    TProtection::ChunkStart(action);
}

void THash::ChunkEnd(ProtectionAction action) {
    // The next object's run is closed first because Finish may open a new run on that same object
    // through NotifyFinished.
    TProtection::ChunkEnd(action);
    if (action == ProtectionAction::ActCalculate) {
        Finish();
    } else {
        // Any other action leaves a state that depends on the data or key stream, so it is put
        // back to the start values.
        Start();
    }
}

void THash::ChunkProcess(std::uint8_t* buffer, std::int64_t size, ProtectionAction action) {
    // The next protection works before this one except when decoding, where it works after.
    // Decoding thus undoes the layers in the reverse of the order in which encoding applied them.
    if (action != ProtectionAction::ActDecode) TProtection::ChunkProcess(buffer, size, action);
    if (IsEnabled(action) && buffer != nullptr) {
        const std::int64_t piece = DigestLength();
        switch (action) {
            case ProtectionAction::ActCalculate:
                Absorb(buffer, size);
                break;
            case ProtectionAction::ActScramble:
            case ProtectionAction::ActWipe:
                // Each piece is replaced by a digest of itself and all pieces before it, since
                // Start is not called in between. With a 32-byte digest, 70 bytes are handled as
                // 32, 32 and 6, and the last piece receives the first 6 digest bytes.
                for (std::int64_t at = 0; at < size; at += piece) {
                    const std::int64_t n = std::min(piece, size - at);
                    Absorb(buffer + at, n);
                    Finish();
                    std::memcpy(buffer + at, DigestBytes(), static_cast<std::size_t>(n));
                }
                break;
            case ProtectionAction::ActEncode:
            case ProtectionAction::ActDecode:
                // The key stream comes from hashing the digest over and over and never from the
                // buffer, so the same XOR both encodes and decodes. A full digest is absorbed even
                // for a short last piece; only the XOR is cut to n bytes.
                for (std::int64_t at = 0; at < size; at += piece) {
                    const std::int64_t n = std::min(piece, size - at);
                    Absorb(DigestBytes(), piece);
                    Finish();
                    XorBytes(buffer + at, buffer + at, DigestBytes(), static_cast<std::size_t>(n));
                }
                break;
        }
    }
    if (action == ProtectionAction::ActDecode) TProtection::ChunkProcess(buffer, size, action);
}

THash_MD4::~THash_MD4() {
    SecureZero(pendingBlock_, sizeof pendingBlock_);
    SecureZero(&byteCount_, sizeof byteCount_);
}

void THash_MD4::ResetBuffer() {
    std::memset(pendingBlock_, 0, sizeof pendingBlock_);
    byteCount_ = 0;
}

// Between calls the pending block holds the last byteCount_ % 64 message bytes. For example, with
// 10 bytes pending, 70 new ones first supply the 54 that complete a block; the remaining 16 go to
// the front of the pending block, and the count of 80 gives the matching offset 16.
void THash_MD4::Absorb(const std::uint8_t* data, std::int64_t length) {
    if (length <= 0) return;
    std::size_t k = static_cast<std::size_t>(byteCount_ % 64);
    byteCount_ += static_cast<std::uint64_t>(length);
    auto remaining = static_cast<std::size_t>(length);
    if (k > 0) {
        // The comparison is strict, so a block that becomes exactly full is compressed at once.
        // Finish therefore always finds room for its 0x80 byte.
        if (remaining < 64 - k) {
            std::memcpy(pendingBlock_ + k, data, remaining);
            return;
        }
        std::memcpy(pendingBlock_ + k, data, 64 - k);
        Compress(pendingBlock_);
        data += 64 - k;
        remaining -= 64 - k;
    }
    for (; remaining >= 64; remaining -= 64, data += 64) Compress(data);
    if (remaining > 0) std::memcpy(pendingBlock_, data, remaining);
}

void THash_MD4::Finish() {
    std::size_t k = static_cast<std::size_t>(byteCount_ % 64);
    pendingBlock_[k++] = 0x80;
    // The last 8 bytes of the final block are reserved for the bit length. A 55-byte message just
    // fits, as k is 56 after the marker; with 56 bytes k is 57, so this block is filled with zeros
    // and the length goes into a second one.
    if (k > 56) {
        std::memset(pendingBlock_ + k, 0, 64 - k);
        Compress(pendingBlock_);
        k = 0;
    }
    std::memset(pendingBlock_ + k, 0, 64 - k);
    StoreLE64(pendingBlock_ + 56, byteCount_ * 8);
    Compress(pendingBlock_);
    // The byte count and state words are kept. Absorbing again without Start carries on from this
    // digest at the old offset, which the piece loops of THash::ChunkProcess depend on; resetting
    // the count here would change their output.
    SecureZero(pendingBlock_, sizeof pendingBlock_);
    NotifyFinished();
}

namespace {

// RIPEMD-128 round constants, word orders and rotation amounts (Dobbertin, Bosselaers, Preneel),
// which RIPEMD-256 runs on two lines of 128 bits.
constexpr std::uint8_t kLeftWord[64] = {0, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 15,
                                        7, 4,  13, 1,  10, 6,  15, 3, 12, 0, 9,  5,  2,  14, 11, 8,
                                        3, 10, 14, 4,  9,  15, 8,  1, 2,  7, 0,  6,  13, 11, 5,  12,
                                        1, 9,  11, 10, 0,  8,  12, 4, 13, 3, 7,  15, 14, 5,  6,  2};
constexpr std::uint8_t kRightWord[64] = {
    5,  14, 7,  0,  9, 2,  11, 4, 13, 6,  15, 8, 1, 10, 3, 12, 6, 11, 3,  7, 0,  13,
    5,  10, 14, 15, 8, 12, 4,  9, 1,  2,  15, 5, 1, 3,  7, 14, 6, 9,  11, 8, 12, 2,
    10, 0,  4,  13, 8, 6,  4,  1, 3,  11, 15, 0, 5, 12, 2, 13, 9, 7,  10, 14};
constexpr std::uint8_t kLeftShift[64] = {
    11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6, 7,  9,  8, 7,  6,  8,  13, 11, 9,
    7,  15, 7,  12, 15, 9,  11, 7,  13, 12, 11, 13, 6, 7,  14, 9, 13, 15, 14, 8,  13, 6,
    5,  12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9, 14, 5,  6, 8,  6,  5,  12};
constexpr std::uint8_t kRightShift[64] = {
    8,  9,  9, 11, 13, 15, 15, 5,  7,  7,  8, 11, 14, 14, 12, 6, 9,  13, 15, 7,  12, 8,
    9,  11, 7, 7,  12, 7,  6,  15, 13, 11, 9, 7,  15, 11, 8,  6, 6,  14, 12, 13, 5,  14,
    13, 13, 7, 5,  15, 5,  8,  11, 14, 14, 6, 14, 6,  9,  12, 9, 12, 5,  15, 8};
constexpr std::uint32_t kLeftConst[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
constexpr std::uint32_t kRightConst[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};

// F must be 0 to 3, as no other value returns anything. In function 1 the bits of x choose between
// y and z, in function 3 the bits of z choose between x and y.
template <int F>
inline std::uint32_t RoundFunction(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    if constexpr (F == 0) return x ^ y ^ z;
    if constexpr (F == 1) return (x & y) | (~x & z);
    if constexpr (F == 2) return (x | ~y) ^ z;
    if constexpr (F == 3) return (x & z) | (y & ~z);
}

// Step J of both lines, with every word index, rotation and function known at compile time,
// so the 64 steps unroll into straight code.
template <int J>
inline void RipeMD256Step(std::uint32_t (&left)[4], std::uint32_t (&right)[4],
                          const std::uint32_t (&x)[16]) {
    // Step 37, for example, is in round 2: the left line uses function 2, message word 15 and a
    // rotation by 9, while the right line uses function 1.
    constexpr int round = J / 16;
    std::uint32_t t = left[0] + RoundFunction<round>(left[1], left[2], left[3]) + x[kLeftWord[J]] +
                      kLeftConst[round];
    t = Rotl32(t, kLeftShift[J]);
    // The registers move along by one and the new value enters at index 1. Each assignment reads a
    // register before the next one overwrites it, so their order matters.
    left[0] = left[3];
    left[3] = left[2];
    left[2] = left[1];
    left[1] = t;
    t = right[0] + RoundFunction<3 - round>(right[1], right[2], right[3]) + x[kRightWord[J]] +
        kRightConst[round];
    t = Rotl32(t, kRightShift[J]);
    right[0] = right[3];
    right[3] = right[2];
    right[2] = right[1];
    right[1] = t;
    // After round r the r-th registers of the two lines change places.
    if constexpr (J % 16 == 15) std::swap(left[round], right[round]);
}

// The fold over the comma operator runs the steps strictly from left to right, which matters
// because each step builds on the registers left by the one before.
template <std::size_t... J>
inline void RipeMD256Steps(std::uint32_t (&left)[4], std::uint32_t (&right)[4],
                           const std::uint32_t (&x)[16], std::index_sequence<J...>) {
    (RipeMD256Step<static_cast<int>(J)>(left, right, x), ...);
}

const std::uint8_t kRipeMD256Reference[32] = {
    0xC3, 0xB1, 0xD7, 0xAC, 0xA8, 0x9A, 0x47, 0x7A, 0x38, 0xD3, 0x6D, 0x39, 0xEF, 0x00, 0xFB, 0x45,
    0xFC, 0x4E, 0xC3, 0x1A, 0x71, 0x21, 0xDB, 0x9E, 0x1C, 0x76, 0xC5, 0xDE, 0x99, 0x88, 0x18, 0xC2};

}  // namespace

const HashClass& THash_RipeMD256::StaticClass() {
    static const HashClass cls{"THash_RipeMD256", 32, kRipeMD256Reference,
                               []() -> THash* { return new THash_RipeMD256(); }};
    return cls;
}

THash_RipeMD256::~THash_RipeMD256() {
    ZeroDigest();
}

// Has to run before the first Absorb: a newly built object has zeros in its state words, not these
// start values. The first four words feed the left line, the last four the right.
void THash_RipeMD256::Start() {
    ResetBuffer();
    static constexpr std::uint32_t kInitial[8] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                  0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567};
    std::memcpy(StateWords(), kInitial, sizeof kInitial);
    THash::Start();
}

void THash_RipeMD256::Compress(const std::uint8_t* block) {
    std::uint32_t x[16];
    // The whole block is copied before any state word changes, so the result does not depend on
    // whether block points into the state itself.
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
    std::uint32_t* h = StateWords();
    std::uint32_t left[4] = {h[0], h[1], h[2], h[3]};
    std::uint32_t right[4] = {h[4], h[5], h[6], h[7]};
    RipeMD256Steps(left, right, x, std::make_index_sequence<64>());
    for (int i = 0; i < 4; ++i) {
        // Each line is added to its own half of the state. The halves affect each other only
        // through the register swap that ends each round.
        h[i] += left[i];
        h[4 + i] += right[i];
    }
    SecureZero(x, sizeof x);
}

// No protection is linked to this local object, so the result is the plain digest. It is copied
// out before the destructor zeros it. An empty range is allowed and hashes just the padding block.
std::array<std::uint8_t, 32> RipeMD256(const std::uint8_t* data, std::size_t length) {
    THash_RipeMD256 hash;
    hash.Start();
    hash.Absorb(data, static_cast<std::int64_t>(length));
    hash.Finish();
    std::array<std::uint8_t, 32> out{};
    std::memcpy(out.data(), hash.DigestBytes(), out.size());
    return out;
}

}  // namespace lumvault
