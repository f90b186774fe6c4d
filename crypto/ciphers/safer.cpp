// SPDX-License-Identifier: GPL-2.0-or-later
// SAFER K and SAFER SK as J. L. Massey defined them in "SAFER K-64: A Byte-Oriented
// Block-Ciphering Algorithm" (FSE 1993) and the strengthened key schedule of his SAFER SK
// reference code.
#include "crypto/ciphers/safer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "crypto/bytes.h"
#include "crypto/ciphers/safer_wide.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// KeySchedule: the exponent table, the logarithm table, then the subkeys (K1, then two 8-byte
// subkeys per round).
constexpr std::size_t kExpOffset = 0;
// Each of the two tables has 256 one-byte entries, so the logarithms start at 256 and the subkeys
// at 512.
constexpr std::size_t kLogOffset = 256;
// The subkeys take 8 + 16 * rounds bytes: 168 for 10 rounds, which ends at offset 680.
constexpr std::size_t kSubkeyOffset = 512;

// exp[i] = 45^i mod 257 as a byte; 45^128 = 256 is kept as 0.
constexpr std::array<std::uint8_t, 256> MakeExp() {
    // 45 generates all 256 non-zero residues mod 257, so no value repeats and the table is a
    // permutation of the bytes. It starts 1, 45, 226, the last being 2025 mod 257.
    std::array<std::uint8_t, 256> t{};
    unsigned v = 1;
    for (std::size_t i = 0; i < 256; ++i) {
        t[i] = static_cast<std::uint8_t>(v & 0xFF);
        v = v * 45 % 257;
    }
    return t;
}

constexpr auto kExp = MakeExp();

// Inverts kExp. As that is a permutation, every entry is filled; log[1] is 0, log[45] is 1 and
// log[0] is 128.
constexpr std::array<std::uint8_t, 256> MakeLog() {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t i = 0; i < 256; ++i) t[kExp[i]] = static_cast<std::uint8_t>(i);
    return t;
}

constexpr auto kLog = MakeLog();

constexpr std::uint8_t Rotl8(std::uint8_t v, int n) {
    return static_cast<std::uint8_t>((v << n) | (v >> (8 - n)));
}

// The 2-point pseudo-Hadamard transform: (x, y) -> (2x + y, x + y), and its inverse.
inline void Pht(std::uint8_t& x, std::uint8_t& y) {
    // The order gives the factor 2 without a multiplication: y becomes x + y first and is then
    // added to x. From (3, 5) y becomes 8 and x becomes 11, all mod 256.
    y = static_cast<std::uint8_t>(y + x);
    x = static_cast<std::uint8_t>(x + y);
}
inline void InversePht(std::uint8_t& x, std::uint8_t& y) {
    // Undoes the two additions in reverse order: (11, 8) gives x = 3, then y = 5.
    x = static_cast<std::uint8_t>(x - y);
    y = static_cast<std::uint8_t>(y - x);
}

// Addition mod 256; the cast drops the carry, so 200 + 100 gives 44.
inline std::uint8_t Add(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(a + b);
}
// Subtraction mod 256, the inverse of Add: 5 - 10 gives 251.
inline std::uint8_t Sub(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(a - b);
}

// Only the generic codes K and SK depend on the key length: up to 5 bytes selects the 40-bit form,
// 6 to 8 the 64-bit form, and anything longer the 128-bit form. A code that already names a size
// is returned unchanged, whatever the key.
SaferVariantCode ResolveVariant(SaferVariantCode code, std::int32_t keyLength) {
    const auto bySize = [keyLength](SaferVariantCode k40, SaferVariantCode k64,
                                    SaferVariantCode k128) {
        return keyLength <= 5 ? k40 : keyLength <= 8 ? k64 : k128;
    };
    switch (code) {
        case SaferVariantCode::K:
            return bySize(SaferVariantCode::K40, SaferVariantCode::K64, SaferVariantCode::K128);
        case SaferVariantCode::SK:
            return bySize(SaferVariantCode::SK40, SaferVariantCode::SK64, SaferVariantCode::SK128);
        default:
            return code;
    }
}

// Expects a code that has been through ResolveVariant, since the generic K and SK would fall into
// the default branch.
std::int32_t DefaultRounds(SaferVariantCode code) {
    switch (code) {
        case SaferVariantCode::K40:
        case SaferVariantCode::SK40:
            return 5;
        case SaferVariantCode::K64:
        case SaferVariantCode::SK64:
            return 6;
        case SaferVariantCode::K128:
        case SaferVariantCode::SK128:
            return 10;
        default:
            return 8;
    }
}

// Relies on the order of the enumerators: the SK codes must be numbered from SK upwards and the K
// codes below it.
bool IsStrengthened(SaferVariantCode code) {
    return code >= SaferVariantCode::SK;
}

bool Is40Bit(SaferVariantCode code) {
    return code == SaferVariantCode::K40 || code == SaferVariantCode::SK40;
}

// The two 9-byte key halves before any rotation; byte 8 of each is its parity byte (the XOR of
// bytes 0..7), except for 40-bit keys, whose expansion fills bytes 5..8 itself.
void SplitKey(const std::uint8_t* key, std::int32_t size, bool is40Bit, std::uint8_t (&ka)[9],
              std::uint8_t (&kb)[9]) {
    const auto n = static_cast<std::size_t>(size);
    // Bytes that a short key does not supply stay zero, and the parity sums below rely on byte 8
    // starting at zero.
    std::memset(ka, 0, sizeof ka);
    std::memset(kb, 0, sizeof kb);
    // The guard keeps memcpy away from the key pointer when the key is empty.
    if (n > 0) std::memcpy(ka, key, std::min<std::size_t>(n, 8));
    if (is40Bit) {
        // Five key bytes are stretched to nine, each new byte mixing two or three of them with a
        // constant. Both halves are then identical.
        ka[5] = ka[0] ^ ka[2] ^ 0x81;
        ka[6] = ka[0] ^ ka[3] ^ ka[4] ^ 0x42;
        ka[7] = ka[1] ^ ka[2] ^ ka[4] ^ 0x24;
        ka[8] = ka[1] ^ ka[3] ^ 0x18;
        std::memcpy(kb, ka, sizeof kb);
        return;
    }
    // A key of up to 8 bytes serves as both halves.
    if (n <= 8) {
        std::memcpy(kb, ka, 8);
    } else {
        // Lengths 9 to 16 give 1 to 8 bytes for the second half; a 12-byte key fills four and
        // leaves the rest zero. Key bytes past the sixteenth are not used.
        std::memcpy(kb, key + 8, std::min<std::size_t>(n, 16) - 8);
    }
    for (std::size_t j = 0; j < 8; ++j) {
        ka[8] ^= ka[j];
        kb[8] ^= kb[j];
    }
}

// The block as one little-endian 64-bit word: byte 0 of the block is its lowest byte. Both
// routines take the eight bytes apart, run the rounds on them and put them back together.
inline std::uint8_t ByteAt(std::uint64_t word, int n) {
    return static_cast<std::uint8_t>(word >> (8 * n));
}

// Each byte is widened before its shift, because the usual promotion to int could not hold shifts
// of 32 and more.
inline std::uint64_t Pack(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d,
                          std::uint8_t e, std::uint8_t f, std::uint8_t g, std::uint8_t h) {
    return std::uint64_t{a} | (std::uint64_t{b} << 8) | (std::uint64_t{c} << 16) |
           (std::uint64_t{d} << 24) | (std::uint64_t{e} << 32) | (std::uint64_t{f} << 40) |
           (std::uint64_t{g} << 48) | (std::uint64_t{h} << 56);
}

// One round without the final reordering: the caller renames the bytes instead.
inline void EncryptRound(const std::uint8_t* k, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c,
                         std::uint8_t& d, std::uint8_t& e, std::uint8_t& f, std::uint8_t& g,
                         std::uint8_t& h) {
    // The first subkey of the round goes in before the table and the second after it. Positions 0,
    // 3, 4 and 7 use XOR, exponent, addition; positions 1, 2, 5 and 6 use addition, logarithm,
    // XOR. Mixing the two kinds of operation is what makes the round non-linear, so the pattern
    // must match Decrypt exactly.
    a = Add(kExp[a ^ k[0]], k[8]);
    b = kLog[Add(b, k[1])] ^ k[9];
    c = kLog[Add(c, k[2])] ^ k[10];
    d = Add(kExp[d ^ k[3]], k[11]);
    e = Add(kExp[e ^ k[4]], k[12]);
    f = kLog[Add(f, k[5])] ^ k[13];
    g = kLog[Add(g, k[6])] ^ k[14];
    h = Add(kExp[h ^ k[7]], k[15]);
    // Three layers pair each byte with a different partner every time, so after them each byte
    // depends on all eight. The pairs within one layer share no bytes and could run in any order,
    // but the layers could not be mixed.
    Pht(a, b), Pht(c, d), Pht(e, f), Pht(g, h);
    Pht(a, c), Pht(e, g), Pht(b, d), Pht(f, h);
    Pht(a, e), Pht(b, f), Pht(c, g), Pht(d, h);
}

// Each round reorders the bytes to (a, e, b, f, c, g, d, h); three reorderings give the first
// order back, so three rounds at a time rename the bytes instead of moving them.
inline void Encrypt(const std::uint8_t* k, std::int32_t rounds, std::uint64_t& block) {
    std::uint8_t a = ByteAt(block, 0), b = ByteAt(block, 1), c = ByteAt(block, 2);
    std::uint8_t d = ByteAt(block, 3), e = ByteAt(block, 4), f = ByteAt(block, 5);
    std::uint8_t g = ByteAt(block, 6), h = ByteAt(block, 7);
    // The second call lists the bytes in the order left by one reordering, the third in the order
    // left by two. Three rounds use 48 bytes of subkeys. 10 rounds run this loop three times and
    // leave one round, 8 run it twice and leave two.
    for (; rounds >= 3; rounds -= 3, k += 48) {
        EncryptRound(k, a, b, c, d, e, f, g, h);
        EncryptRound(k + 16, a, e, b, f, c, g, d, h);
        EncryptRound(k + 32, a, c, e, g, b, d, f, h);
    }
    if (rounds == 1) {
        EncryptRound(k, a, b, c, d, e, f, g, h);
        k += 16;
        // One reordering is still pending, so the bytes are packed as a, e, b, f, c, g, d, h. The
        // final subkey is applied by position in the output, not by variable name: XOR at 0, 3, 4
        // and 7, addition elsewhere.
        block = Pack(a ^ k[0], Add(e, k[1]), Add(b, k[2]), f ^ k[3], c ^ k[4], Add(g, k[5]),
                     Add(d, k[6]), h ^ k[7]);
        return;
    }
    if (rounds == 2) {
        EncryptRound(k, a, b, c, d, e, f, g, h);
        EncryptRound(k + 16, a, e, b, f, c, g, d, h);
        k += 32;
        // After two leftover rounds the pending order is a, c, e, g, b, d, f, h.
        block = Pack(a ^ k[0], Add(c, k[1]), Add(e, k[2]), g ^ k[3], b ^ k[4], Add(d, k[5]),
                     Add(f, k[6]), h ^ k[7]);
        return;
    }
    // With a multiple of three rounds the names match the positions again.
    block = Pack(a ^ k[0], Add(b, k[1]), Add(c, k[2]), d ^ k[3], e ^ k[4], Add(f, k[5]),
                 Add(g, k[6]), h ^ k[7]);
}

// k points at the subkeys after the last round's.
inline void Decrypt(const std::uint8_t* k, std::int32_t rounds, std::uint64_t& block) {
    // Removes the final subkey first, with XOR and subtraction at the positions where Encrypt used
    // XOR and addition.
    std::uint8_t a = ByteAt(block, 0) ^ k[0], b = Sub(ByteAt(block, 1), k[1]);
    std::uint8_t c = Sub(ByteAt(block, 2), k[2]), d = ByteAt(block, 3) ^ k[3];
    std::uint8_t e = ByteAt(block, 4) ^ k[4], f = Sub(ByteAt(block, 5), k[5]);
    std::uint8_t g = Sub(ByteAt(block, 6), k[6]), h = ByteAt(block, 7) ^ k[7];
    for (std::int32_t round = rounds; round > 0; --round) {
        // Stepping back first makes k point at the 16 subkey bytes of the round being undone.
        k -= 16;
        // Undo the reorder: (a, b, c, d, e, f, g, h) holds the old (a, e, b, f, c, g, d, h).
        const std::uint8_t oldE = e, oldF = f;
        // The bytes move in two cycles of three, e from b from c and f from d from g, while a and
        // h stay. One saved byte per cycle is enough, provided the assignments keep this order.
        e = b;
        b = c;
        c = oldE;
        f = d;
        d = g;
        g = oldF;
        // The layers are undone last to first, starting with the pairs that EncryptRound mixed
        // last.
        InversePht(a, e), InversePht(b, f), InversePht(c, g), InversePht(d, h);
        InversePht(a, c), InversePht(e, g), InversePht(b, d), InversePht(f, h);
        InversePht(a, b), InversePht(c, d), InversePht(e, f), InversePht(g, h);
        // Encryption made exp[a ^ k0] + k8, so this subtracts k8, takes the logarithm and XORs k0.
        // Bytes 3, 4 and 7 go the same way.
        a = kLog[Sub(a, k[8])] ^ k[0];
        // Encryption made log[b + k1] ^ k9, so this XORs k9, takes the exponent and subtracts k1.
        // Bytes 2, 5 and 6 go the same way.
        b = Sub(kExp[b ^ k[9]], k[1]);
        c = Sub(kExp[c ^ k[10]], k[2]);
        d = kLog[Sub(d, k[11])] ^ k[3];
        e = kLog[Sub(e, k[12])] ^ k[4];
        f = Sub(kExp[f ^ k[13]], k[5]);
        g = Sub(kExp[g ^ k[14]], k[6]);
        h = kLog[Sub(h, k[15])] ^ k[7];
    }
    block = Pack(a, b, c, d, e, f, g, h);
}

}  // namespace

const std::uint8_t TCipher_SAFER::ReferenceVector[32] = {
    0x00, 0x3d, 0x49, 0x20, 0x73, 0x63, 0x85, 0xaa, 0xd9, 0xc2, 0x0a, 0xde, 0x7e, 0x9e, 0xe9, 0xab,
    0x24, 0xd0, 0x74, 0x34, 0x47, 0x7e, 0x21, 0x1d, 0x55, 0xf9, 0x35, 0x28, 0x98, 0x84, 0xa8, 0x75};
const std::uint8_t TCipher_SAFER_K40::ReferenceVector[32] = {
    0x05, 0xb4, 0x19, 0x57, 0x26, 0x5c, 0x13, 0x60, 0xa0, 0x82, 0x94, 0x45, 0xd6, 0xa5, 0x46, 0xd8,
    0x73, 0x50, 0x96, 0x80, 0x4f, 0x6d, 0xf7, 0xe5, 0xc8, 0x1a, 0xef, 0x44, 0x4c, 0xb4, 0x59, 0x13};
const std::uint8_t TCipher_SAFER_SK40::ReferenceVector[32] = {
    0xd9, 0x03, 0x03, 0x6d, 0x18, 0x38, 0xd1, 0xc1, 0x89, 0xe8, 0x38, 0x12, 0x7f, 0x28, 0xfc, 0xc7,
    0xc5, 0x0b, 0xb7, 0xc4, 0xdb, 0x21, 0xa4, 0x31, 0x20, 0x08, 0x8a, 0x77, 0xf7, 0xdf, 0x26, 0xff};
const std::uint8_t TCipher_SAFER_K64::ReferenceVector[32] = {
    0x8c, 0xb2, 0x32, 0xf0, 0x0e, 0xc2, 0xda, 0xcb, 0x39, 0x08, 0x2d, 0x5c, 0x93, 0xff, 0xce, 0xf3,
    0x8f, 0x1f, 0xb7, 0x2c, 0xc5, 0xc7, 0xa7, 0xe9, 0x89, 0xbe, 0x61, 0x8b, 0x00, 0xe6, 0x9f, 0x0e};
const std::uint8_t TCipher_SAFER_SK64::ReferenceVector[32] = {
    0xdd, 0x9c, 0x1a, 0xd6, 0x29, 0x0c, 0xee, 0x4f, 0xe5, 0x4b, 0xc0, 0x55, 0xbf, 0x22, 0x0e, 0xbc,
    0x19, 0x41, 0x78, 0xcf, 0x94, 0xdb, 0x2f, 0x39, 0x6b, 0x1e, 0xa7, 0xca, 0x4b, 0x5f, 0x77, 0xe0};
const std::uint8_t TCipher_SAFER_K128::ReferenceVector[32] = {
    0x0c, 0xa9, 0x70, 0xb9, 0xf3, 0x14, 0x87, 0xd9, 0x9e, 0x5e, 0x78, 0x31, 0x74, 0xdf, 0xa8, 0xbb,
    0x3d, 0x40, 0xa5, 0xd9, 0x8c, 0x7c, 0x04, 0xb7, 0x9c, 0x01, 0xda, 0x63, 0xab, 0x26, 0x35, 0xbc};
const std::uint8_t TCipher_SAFER_SK128::ReferenceVector[32] = {
    0xc8, 0xa6, 0x70, 0x33, 0x29, 0x38, 0x38, 0x2b, 0x69, 0xac, 0x61, 0x72, 0x8f, 0xdc, 0x9f, 0xa4,
    0x9e, 0x6f, 0xc4, 0x53, 0xd8, 0x89, 0xff, 0x42, 0x72, 0x09, 0x7d, 0xcd, 0xd0, 0xea, 0x7e, 0x28};

// The descriptor is built on the first call and shared by all later ones. Each class below has its
// own static in the same way.
const CipherClass& TCipher_SAFER::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_SAFER>("TCipher_SAFER");
    return cls;
}
const CipherClass& TCipher_SAFER_K40::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_SAFER_K40>("TCipher_SAFER_K40");
    return cls;
}
const CipherClass& TCipher_SAFER_SK40::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_SAFER_SK40>("TCipher_SAFER_SK40");
    return cls;
}
const CipherClass& TCipher_SAFER_K64::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_SAFER_K64>("TCipher_SAFER_K64");
    return cls;
}
const CipherClass& TCipher_SAFER_SK64::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_SAFER_SK64>("TCipher_SAFER_SK64");
    return cls;
}
const CipherClass& TCipher_SAFER_K128::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_SAFER_K128>("TCipher_SAFER_K128");
    return cls;
}
const CipherClass& TCipher_SAFER_SK128::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_SAFER_SK128>("TCipher_SAFER_SK128");
    return cls;
}

// Fixes the variant and the round count first, because the key split, the window and the number of
// subkeys all depend on them.
void TCipher_SAFER::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // Resolved again for every key from classVariant_, which stays as it is, so a generic class
    // can take another form when the key length changes.
    saferVariant_ = ResolveVariant(classVariant_, size);
    // A count within the limits is kept; anything else is replaced by the default of the resolved
    // variant.
    if (RoundCount < MinRounds || RoundCount > MaxRounds) RoundCount = DefaultRounds(saferVariant_);
    // The cipher routines use this copy, not RoundCount, so a later change of RoundCount cannot
    // put them out of step with the subkeys already computed.
    scheduledRounds_ = RoundCount;

    std::uint8_t* schedule = Schedule();
    // The schedule carries its own copies of the tables for WideSchedule to point at; the
    // one-block routines read kExp and kLog directly.
    std::memcpy(schedule + kExpOffset, kExp.data(), kExp.size());
    std::memcpy(schedule + kLogOffset, kLog.data(), kLog.size());

    std::uint8_t ka[9];
    std::uint8_t kb[9];
    SplitKey(key, size, Is40Bit(saferVariant_), ka, kb);

    std::uint8_t* subkey = schedule + kSubkeyOffset;
    // The first subkey is the second key half as it stands, so it must be copied before the loop
    // rotates kb.
    std::memcpy(subkey, kb, 8);
    subkey += 8;
    // With the 6 bits added in round 1, ka has turned 11 bits, which is 3 for a byte, while kb has
    // turned 6.
    for (auto& byte : ka) byte = Rotl8(byte, 5);
    const bool strengthened = IsStrengthened(saferVariant_);
    for (std::int32_t round = 1; round <= scheduledRounds_; ++round) {
        // The rotation accumulates from round to round and includes the parity byte, although the
        // K variants never read that one.
        for (std::size_t j = 0; j < 9; ++j) {
            ka[j] = Rotl8(ka[j], 6);
            kb[j] = Rotl8(kb[j], 6);
        }
        // SK takes each round's bytes from a window over all nine bytes (parity byte included)
        // that moves two places per round, instead of the same eight bytes every round: the
        // strengthening against Knudsen's related-key attack on the original schedule.
        const auto r = static_cast<std::size_t>(round);
        for (std::size_t j = 0; j < 8; ++j) {
            // In round 1 the ka window covers bytes 1 to 8; in round 2 it starts at byte 3 and
            // wraps round to 0 and 1. The kb window below starts one place further on.
            const std::uint8_t a = strengthened ? ka[(j + 2 * r - 1) % 9] : ka[j];
            // The doubly exponentiated constant differs for each byte and round, so that even a
            // key of equal bytes gives differing subkeys. The index must stay below 256: the
            // largest, 18 * r + 17 in the second loop, is 251 at 13 rounds and would pass the
            // table's end at 14.
            subkey[j] = Add(a, kExp[kExp[18 * r + j + 1]]);
        }
        for (std::size_t j = 0; j < 8; ++j) {
            const std::uint8_t b = strengthened ? kb[(j + 2 * r) % 9] : kb[j];
            subkey[8 + j] = Add(b, kExp[kExp[18 * r + j + 10]]);
        }
        subkey += 16;
    }
    // Both arrays hold key material. An ordinary memset just before the return could be dropped by
    // the optimiser.
    SecureZero(ka, sizeof ka);
    SecureZero(kb, sizeof kb);
}

// A single block takes the same path as a run of blocks, which leaves one implementation to
// maintain.
void TCipher_SAFER::EncryptBlock(std::uint8_t* block) {
    EncryptBlocks(block, 1);
}

void TCipher_SAFER::DecryptBlock(std::uint8_t* block) {
    DecryptBlocks(block, 1);
}

// Only points into the schedule and owns nothing, so it is made afresh for each call rather than
// stored.
safer_wide::Schedule TCipher_SAFER::WideSchedule() {
    const std::uint8_t* schedule = Schedule();
    return {schedule + kExpOffset, schedule + kLogOffset, schedule + kSubkeyOffset,
            scheduledRounds_};
}

void TCipher_SAFER::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    // The wide routine reports how many blocks it has done from the front. The loop below finishes
    // the rest, which may be all of them or none.
    const std::size_t wide = safer_wide::Encrypt(WideSchedule(), data, blocks);
    data += 8 * wide;
    blocks -= wide;
    const std::uint8_t* k = Schedule() + kSubkeyOffset;
    const std::int32_t rounds = scheduledRounds_;
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint64_t x = LoadLE64(data + 8 * i);
        Encrypt(k, rounds, x);
        StoreLE64(data + 8 * i, x);
    }
}

void TCipher_SAFER::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    const std::size_t wide = safer_wide::Decrypt(WideSchedule(), data, blocks);
    data += 8 * wide;
    blocks -= wide;
    const std::int32_t rounds = scheduledRounds_;
    // Decryption starts at the final subkey, the 8 bytes after those of the last round: with 8
    // rounds, 128 bytes past the first. Decrypt walks back from there.
    const std::uint8_t* k = Schedule() + kSubkeyOffset + 16 * static_cast<std::size_t>(rounds);
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint64_t x = LoadLE64(data + 8 * i);
        Decrypt(k, rounds, x);
        StoreLE64(data + 8 * i, x);
    }
}

// Each block needs the ciphertext of the one before it, so the wide routine cannot help and the
// blocks go one by one. The chain is kept in a 64-bit word and written back at the end for the
// next call.
void TCipher_SAFER::EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                                 std::uint8_t* feedback, bool cts) {
    const std::uint8_t* k = Schedule() + kSubkeyOffset;
    const std::int32_t rounds = scheduledRounds_;
    std::uint64_t f = LoadLE64(feedback);
    for (std::size_t i = 0; i < blocks; ++i) {
        // The source block is loaded whole before dest is written, so both may be the same buffer.
        std::uint64_t x = LoadLE64(source + 8 * i) ^ f;
        Encrypt(k, rounds, x);
        StoreLE64(dest + 8 * i, x);
        // With cts the new ciphertext is folded into the chain value; otherwise it replaces it.
        f = cts ? f ^ x : x;
    }
    StoreLE64(feedback, f);
}

}  // namespace lumvault
