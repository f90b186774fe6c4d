// SPDX-License-Identifier: GPL-2.0-or-later
// MISTY1 with the key schedule and the FO, FI and FL functions of RFC 2994. Only the byte order of
// the block differs from the RFC: each 32-bit half is little-endian, its high 16 bits being the
// left part.
#include "crypto/ciphers/misty1.h"

#include <cstring>

#include "crypto/block_loops.h"
#include "crypto/bytes.h"
#include "crypto/ciphers/misty1_tables.h"
#include "crypto/word_cipher_impl.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

using tables::MistyS7;
using tables::MistyS9;

// KeySchedule: EK[0..7] = K1..K8, EK[8..15] = K'1..K'8, EK[16..23] = K'i & 0x1FF,
// EK[24..31] = K'i >> 9, one 16-bit value per 32-bit word.

// FI ends in (d7 << 9) | (S9[d9 ^ k9] ^ d7). The two parts never overlap, so that is
// S9[d9 ^ k9] ^ ((d7 << 9) ^ d7): the last look-up then needs one XOR with a value made while
// it loads, which shortens the chain from one FI to the next.
inline std::uint32_t FI(std::uint32_t x, std::uint32_t k) {
    const std::uint32_t d7in = x & 0x7F;
    const std::uint32_t d9 = MistyS9[x >> 7] ^ d7in;
    const std::uint32_t d7 = (MistyS7[d7in] ^ d9 ^ (k >> 9)) & 0x7F;
    return MistyS9[d9 ^ (k & 0x1FF)] ^ ((d7 << 9) ^ d7);
}

// A 32-bit half of the block as its two 16-bit parts, left and right. They are kept apart
// through the rounds: packed into one word, the next FO's left FI would wait for the right part,
// which it does not need.
struct Parts {
    std::uint32_t Left, Right;
};

inline Parts Split(std::uint32_t x) {
    return {x >> 16, x & 0xFFFF};
}

inline std::uint32_t Join(Parts p) {
    return (p.Left << 16) | p.Right;
}

inline void XorInto(Parts& d, Parts with) {
    d.Left ^= with.Left;
    d.Right ^= with.Right;
}

// The subkey indices are template arguments so that every one is a constant after inlining.
// The first two FIs do not depend on each other; only the third waits for the first.
template <int i>
inline Parts FO(const std::uint32_t* ek, Parts x) {
    const std::uint32_t t0 = FI(x.Left ^ ek[i], ek[8 + (i + 5) % 8]) ^ x.Right;
    const std::uint32_t t1 = FI(x.Right ^ ek[(i + 2) % 8], ek[8 + (i + 1) % 8]) ^ t0;
    return {t1 ^ ek[(i + 4) % 8], FI(t0 ^ ek[(i + 7) % 8], ek[8 + (i + 3) % 8]) ^ t1};
}

// FL(., k) ANDs with one subkey and ORs with another; which ones depends on the parity of k.
template <int k>
constexpr int kFlAndKey = k % 2 == 0 ? k / 2 : 8 + (k / 2 + 2) % 8;
template <int k>
constexpr int kFlOrKey = k % 2 == 0 ? 8 + (k / 2 + 6) % 8 : (k / 2 + 4) % 8;

template <int k>
inline Parts FL(const std::uint32_t* ek, Parts x) {
    const std::uint32_t d1 = x.Right ^ (x.Left & ek[kFlAndKey<k>]);
    return {x.Left ^ (d1 | ek[kFlOrKey<k>]), d1};
}

template <int k>
inline Parts FLInverse(const std::uint32_t* ek, Parts x) {
    const std::uint32_t d0 = x.Left ^ (x.Right | ek[kFlOrKey<k>]);
    return {d0, x.Right ^ (d0 & ek[kFlAndKey<k>])};
}

// Rounds 2i and 2i+1 with the FL layer in front of them.
template <int i>
inline void EncryptPair(const std::uint32_t* ek, Parts& d0, Parts& d1) {
    d0 = FL<2 * i>(ek, d0);
    d1 = FL<2 * i + 1>(ek, d1);
    XorInto(d1, FO<2 * i>(ek, d0));
    XorInto(d0, FO<2 * i + 1>(ek, d1));
}

template <int i>
inline void DecryptPair(const std::uint32_t* ek, Parts& d0, Parts& d1) {
    XorInto(d0, FO<2 * i + 1>(ek, d1));
    XorInto(d1, FO<2 * i>(ek, d0));
    d1 = FLInverse<2 * i + 1>(ek, d1);
    d0 = FLInverse<2 * i>(ek, d0);
}

inline void Encrypt(const std::uint32_t* ek, BlockWords<2>& x) {
    Parts d0 = Split(x[0]);
    Parts d1 = Split(x[1]);
    EncryptPair<0>(ek, d0, d1);
    EncryptPair<1>(ek, d0, d1);
    EncryptPair<2>(ek, d0, d1);
    EncryptPair<3>(ek, d0, d1);
    x[0] = Join(FL<9>(ek, d1));
    x[1] = Join(FL<8>(ek, d0));
}

inline void Decrypt(const std::uint32_t* ek, BlockWords<2>& x) {
    Parts d1 = FLInverse<9>(ek, Split(x[0]));
    Parts d0 = FLInverse<8>(ek, Split(x[1]));
    DecryptPair<3>(ek, d0, d1);
    DecryptPair<2>(ek, d0, d1);
    DecryptPair<1>(ek, d0, d1);
    DecryptPair<0>(ek, d0, d1);
    x[0] = Join(d0);
    x[1] = Join(d1);
}

}  // namespace

const std::uint8_t TCipher_Misty::ReferenceVector[32] = {
    0x64, 0x7B, 0xC5, 0xC6, 0x49, 0x45, 0xAA, 0x95, 0x5D, 0x64, 0xCD, 0x56, 0x7C, 0x6C, 0xB6, 0x47,
    0x81, 0x57, 0xFE, 0x8C, 0xF4, 0x84, 0x19, 0xBC, 0x27, 0x60, 0x0C, 0xA6, 0x79, 0x85, 0x0F, 0xC9};

const CipherClass& TCipher_Misty::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_Misty>("TCipher_Misty");
    return cls;
}

void TCipher_Misty::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    std::uint8_t padded[16] = {};
    if (size > 0) std::memcpy(padded, key, static_cast<std::size_t>(size));
    std::uint32_t* ek = ScheduleAs<std::uint32_t>();
    for (int i = 0; i < 8; ++i) ek[i] = LoadBE16(padded + 2 * i);
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t derived = FI(ek[i], ek[(i + 1) % 8]);
        ek[8 + i] = derived;
        ek[16 + i] = derived & 0x1FF;
        ek[24 + i] = derived >> 9;
    }
    SecureZero(padded, sizeof padded);
}

auto TCipher_Misty::EncryptWords() const {
    return [ek = ScheduleAs<std::uint32_t>()](BlockWords<2>& x) { Encrypt(ek, x); };
}

auto TCipher_Misty::DecryptWords() const {
    return [ek = ScheduleAs<std::uint32_t>()](BlockWords<2>& x) { Decrypt(ek, x); };
}

template class TWordCipher<TCipher_Misty, 2, WordOrder::Little>;

}  // namespace lumvault
