// SPDX-License-Identifier: GPL-2.0-or-later
// The seven members of the DES family on the shared core of des_core.cpp. Every member lays out
// all its DES schedules at key load, so no block operation derives anything from the key.
#include "crypto/ciphers/des.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "crypto/bytes.h"
#include "crypto/ciphers/des_core.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// A zero-padded copy of the key (up to N bytes), wiped when it goes out of scope.
template <std::size_t N>
struct PaddedKey {
    std::uint8_t Bytes[N] = {};

    // A size of zero or less leaves every byte zero and never reads key, and a size above N is cut
    // to N. With N = 16, a 10-byte key fills bytes 0 to 9 and leaves 10 to 15 zero.
    PaddedKey(const std::uint8_t* key, std::int32_t size) {
        if (size > 0) {
            std::memcpy(Bytes, key, std::min<std::size_t>(static_cast<std::size_t>(size), N));
        }
    }
    ~PaddedKey() { SecureZero(Bytes, N); }
    // Copying is deleted so that no second copy of the key bytes arises through this type.
    PaddedKey(const PaddedKey&) = delete;
    PaddedKey& operator=(const PaddedKey&) = delete;

    // The i-th 8-byte DES key, counted from 0. There is no range check, so i must stay below N /
    // 8.
    const std::uint8_t* Part(int i) const { return Bytes + 8 * i; }
};

// One entry of the list given to MakeSchedules; its position in that list becomes the index that
// Area() takes.
struct ScheduleArea {
    int KeyPart;  // 0 for K1, 1 for K2, 2 for K3
    DesDirection Direction;
};

// Builds one DES schedule per area, in KeySchedule order.
template <std::size_t N>
void MakeSchedules(std::uint32_t* schedule, const PaddedKey<N>& key,
                   std::initializer_list<ScheduleArea> areas) {
    for (const ScheduleArea& area : areas) {
        DesMakeSchedule(key.Part(area.KeyPart), area.Direction, schedule);
        // Schedules lie back to back, so the list order must match the Area() numbers in the
        // plans, and the list length times 128 bytes must fit the schedule size in Sizes.
        schedule += kDesScheduleWords;
    }
}

constexpr auto kE = DesDirection::Encrypt;
constexpr auto kD = DesDirection::Decrypt;

// DESX whitening table X: X[i] = 45^i mod 257, with 256 stored as 0. 45 generates the
// multiplicative group modulo the prime 257, so the 256 powers take every value 1..256 once
// and X is a permutation of the byte values. It is fixed for good: DESX data depends on it.
constexpr std::array<std::uint8_t, 256> MakeDesxTable() {
    std::array<std::uint8_t, 256> x{};
    unsigned power = 1;
    for (unsigned i = 0; i < 256; ++i) {
        // The powers start 1, 45, 226, 147. The value 256 comes up once, at i = 128, and the mask
        // turns it into 0, which no power modulo a prime can be, so no two entries collide.
        x[i] = static_cast<std::uint8_t>(power & 0xFF);
        power = power * 45 % 257;
    }
    return x;
}

constexpr auto kDesxTable = MakeDesxTable();

// KeySchedule byte offsets of the DESX whitening values.
constexpr std::size_t kDesxW1 = 256;
// The two DES schedules fill bytes 0 to 255, W1 takes 256 to 263 and W2 264 to 271, which uses up
// the 272 bytes in Sizes.
constexpr std::size_t kDesxW2 = 264;

}  // namespace

// --- TCipher_1DES ---------------------------------------------------------------------------

const std::uint8_t TCipher_1DES::ReferenceVector[32] = {
    0xAD, 0x69, 0x42, 0xBB, 0xF6, 0x68, 0x20, 0x4D, 0x53, 0xCD, 0xC7, 0x62, 0x13, 0x93, 0x98, 0xC0,
    0x30, 0x0D, 0x85, 0x0B, 0xE2, 0xAA, 0x72, 0x09, 0x6F, 0xDB, 0x5F, 0x8E, 0xD3, 0xE4, 0xCF, 0x8A};

const CipherClass& TCipher_1DES::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_1DES>("TCipher_1DES");
    return cls;
}

// The offset counts 32-bit words, so Area(1) starts at word 32, which is byte 128. Valid numbers
// depend on the member's own SetupSchedule: 0 to 1 here, 0 to 3 for two keys, 0 to 5 for three.
const std::uint32_t* TCipher_1DES::Area(int i) const {
    return ScheduleAs<std::uint32_t>() + i * kDesScheduleWords;
}

void TCipher_1DES::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    const PaddedKey<8> k(key, size);
    MakeSchedules(ScheduleAs<std::uint32_t>(), k, {{0, kE}, {0, kD}});
}

DesPlan TCipher_1DES::EncryptPlan() const {
    return {Area(0)};
}
DesPlan TCipher_1DES::DecryptPlan() const {
    return {Area(1)};
}

// Lanes() and the plan are virtual, so derived ciphers reuse this routine unchanged. A block spans
// 8 * Lanes() bytes, for example 24 in TCipher_3TDES.
void TCipher_1DES::EncryptBlock(std::uint8_t* block) {
    DesPlanBlocks(block, 1, Lanes(), EncryptPlan());
}
void TCipher_1DES::DecryptBlock(std::uint8_t* block) {
    DesPlanBlocks(block, 1, Lanes(), DecryptPlan());
}

void TCipher_1DES::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    DesPlanBlocks(data, blocks, Lanes(), EncryptPlan());
}
void TCipher_1DES::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    DesPlanBlocks(data, blocks, Lanes(), DecryptPlan());
}

void TCipher_1DES::EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                                std::uint8_t* feedback, bool cts) {
    DesPlanChain(source, dest, blocks, feedback, cts, Lanes(), EncryptPlan());
}

// --- TCipher_2DES and TCipher_2DDES ---------------------------------------------------------

const std::uint8_t TCipher_2DES::ReferenceVector[32] = {
    0x66, 0x5C, 0x79, 0x27, 0xE9, 0x1C, 0x8B, 0xA0, 0xA9, 0xE4, 0x99, 0x5A, 0x15, 0x8C, 0xBD, 0x46,
    0x5C, 0x9C, 0x75, 0x91, 0x3C, 0x38, 0x06, 0x9D, 0x75, 0xB4, 0x7E, 0x68, 0xE9, 0x47, 0xFD, 0xAB};

const CipherClass& TCipher_2DES::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_2DES>("TCipher_2DES");
    return cls;
}

// A key of 8 bytes or fewer leaves K2 all zero; K1 is not repeated in its place.
void TCipher_2DES::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    const PaddedKey<16> k(key, size);
    MakeSchedules(ScheduleAs<std::uint32_t>(), k, {{0, kE}, {1, kD}, {0, kD}, {1, kE}});
}

// The first and third pass share the K1 schedule, so four stored schedules serve both directions.
DesPlan TCipher_2DES::EncryptPlan() const {
    return {Area(0), Area(1), Area(0)};
}
// Each encryption pass is undone in reverse order. As K1 is on both ends, this gives D(K1), E(K2),
// D(K1).
DesPlan TCipher_2DES::DecryptPlan() const {
    return {Area(2), Area(3), Area(2)};
}

const std::uint8_t TCipher_2DDES::ReferenceVector[32] = {
    0x93, 0x6C, 0xF6, 0x43, 0xC6, 0xA7, 0x7F, 0xED, 0x4D, 0xB4, 0x70, 0x4A, 0xE2, 0xA6, 0x06, 0x8B,
    0x75, 0x13, 0x19, 0xAF, 0xE1, 0x82, 0xED, 0x35, 0x4E, 0x13, 0xF6, 0x88, 0xA4, 0x6B, 0x33, 0x26};

const CipherClass& TCipher_2DDES::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_2DDES>("TCipher_2DDES");
    return cls;
}

// --- TCipher_3DES, TCipher_3DDES and TCipher_3TDES ------------------------------------------

const std::uint8_t TCipher_3DES::ReferenceVector[32] = {
    0x07, 0x4C, 0x14, 0xF3, 0xE2, 0x2E, 0x08, 0xD9, 0x64, 0xBF, 0x6F, 0x82, 0xB5, 0xDF, 0xF0, 0xA2,
    0x2F, 0x2D, 0x3B, 0xDB, 0x17, 0xDB, 0x25, 0xB6, 0xB5, 0x1E, 0xFA, 0x71, 0x37, 0x2F, 0xD1, 0x72};

const CipherClass& TCipher_3DES::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_3DES>("TCipher_3DES");
    return cls;
}

// A 16-byte key leaves K3 all zero, which differs from TCipher_2DES, where K1 serves the third
// pass.
void TCipher_3DES::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    const PaddedKey<24> k(key, size);
    MakeSchedules(ScheduleAs<std::uint32_t>(), k,
                  {{0, kE}, {1, kD}, {2, kE}, {2, kD}, {1, kE}, {0, kD}});
}

DesPlan TCipher_3DES::EncryptPlan() const {
    return {Area(0), Area(1), Area(2)};
}
// Decryption starts with K3, the last key encryption applied; its schedules are already stored in
// that running order.
DesPlan TCipher_3DES::DecryptPlan() const {
    return {Area(3), Area(4), Area(5)};
}

const std::uint8_t TCipher_3DDES::ReferenceVector[32] = {
    0x2F, 0x5A, 0x5E, 0xD4, 0x5E, 0x8A, 0xAA, 0x4E, 0xD2, 0x66, 0x59, 0x48, 0x1D, 0xE1, 0x95, 0x94,
    0x2A, 0x9F, 0xCC, 0x1F, 0x4D, 0xE6, 0x14, 0xF0, 0x50, 0x04, 0x03, 0x64, 0x66, 0x9A, 0x77, 0x8E};

const CipherClass& TCipher_3DDES::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_3DDES>("TCipher_3DDES");
    return cls;
}

const std::uint8_t TCipher_3TDES::ReferenceVector[32] = {
    0x0B, 0x12, 0xE4, 0x8B, 0xD9, 0xCD, 0x08, 0xBF, 0xCA, 0xAE, 0x3E, 0x5F, 0xF6, 0xFE, 0x13, 0xCD,
    0x3F, 0x70, 0x6E, 0xCD, 0x53, 0x56, 0x3F, 0x5A, 0x80, 0x0F, 0x1B, 0x1E, 0xFB, 0x9A, 0x57, 0x96};

const CipherClass& TCipher_3TDES::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_3TDES>("TCipher_3TDES");
    return cls;
}

// --- TCipher_DESX ---------------------------------------------------------------------------

const std::uint8_t TCipher_DESX::ReferenceVector[32] = {
    0xB3, 0xB9, 0x94, 0x99, 0xBD, 0xE3, 0xCC, 0x11, 0xC5, 0x92, 0x39, 0x50, 0x01, 0x0F, 0x71, 0x2E,
    0x69, 0xF4, 0xE2, 0xB1, 0x38, 0x47, 0x2E, 0x47, 0xCB, 0xE6, 0xEC, 0xE9, 0x2D, 0x9E, 0x32, 0x19};

const CipherClass& TCipher_DESX::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_DESX>("TCipher_DESX");
    return cls;
}

// The size is changed through the reference, so the caller goes on with the cut value: 20 becomes
// 16. Sizes is the one of this class, which hides the 8-byte limit of TCipher_1DES.
void TCipher_DESX::PrepareKeyLoad(const std::uint8_t* /*key*/, std::int32_t& size) {
    if (size > Sizes.MaxKeySize) size = Sizes.MaxKeySize;
}

void TCipher_DESX::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    const PaddedKey<16> k(key, size);
    // Both schedules come from the first 8 key bytes; the second 8 only feed the whitening.
    MakeSchedules(ScheduleAs<std::uint32_t>(), k, {{0, kE}, {0, kD}});
    std::uint8_t* s = Schedule();
    std::memcpy(s + kDesxW1, k.Part(1), 8);
    // W2 runs all 16 key bytes through X, so every key byte reaches the post-whitening.
    std::uint8_t* f = s + kDesxW2;
    // The loop reads f[0] and f[1] before it has filled them, so leftover bytes here would make W2
    // depend on more than the key.
    std::memset(f, 0, 8);
    for (const std::uint8_t c : k.Bytes) {
        // Taken before the shift, which overwrites f[0] and f[1]. Through the first seven steps
        // both are still zero, so f[7] becomes X[0] ^ c = 1 ^ c. In the eighth step f[1] holds the
        // first key byte ^ 1, and the table starts to mix earlier bytes in.
        const std::uint8_t t = f[0] ^ f[1];
        // Source and destination overlap, which memmove allows and memcpy does not.
        std::memmove(f, f + 1, 7);
        f[7] = kDesxTable[t] ^ c;
    }
}

DesPlan TCipher_DESX::EncryptPlan() const {
    const std::uint8_t* s = KeySchedule();
    // The null second and third passes leave a single DES pass between the two whitening values.
    // The pointers lead into KeySchedule, so a plan reflects whichever key is loaded when it is
    // used.
    return {Area(0), nullptr, nullptr, s + kDesxW1, s + kDesxW2};
}

DesPlan TCipher_DESX::DecryptPlan() const {
    const std::uint8_t* s = KeySchedule();
    // The whitening values swap places, because W2 was applied last and has to come off first.
    return {Area(1), nullptr, nullptr, s + kDesxW2, s + kDesxW1};
}

}  // namespace lumvault
