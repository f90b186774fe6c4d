// SPDX-License-Identifier: GPL-2.0-or-later
// Rijndael rounds. The tables are derived at compile time from the definitions of FIPS-197
// (the S-box as inversion in GF(2^8) mod 0x11B followed by the affine map of 5.1.1, and the
// MixColumns coefficients), so no table is typed in by hand.
#include "crypto/ciphers/rijndael_rounds.h"

#include <array>
#include <cstring>

#include "crypto/bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// This switch picks the half built on intrinsics. Without it the same four function names forward
// to the table code, so callers need no conditional compilation of their own.
#define LUMVAULT_AES_X86 1
#endif

namespace lumvault::rijndael {
namespace {

// Multiplies by 2 in GF(2^8). When bit 7 is shifted out, the result is reduced by 0x11B, whose low
// byte is 0x1B: 0x57 gives 0xAE, and 0xAE gives 0x5C ^ 0x1B = 0x47.
constexpr std::uint8_t XTime(std::uint8_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) != 0 ? 0x1B : 0));
}

// Shift-and-add multiplication: a is doubled for each bit of b and added (XORed) where that bit is
// set. GfMul(0x57, 3) is 0x57 ^ 0xAE = 0xF9.
constexpr std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    for (; b != 0; b >>= 1, a = XTime(a)) {
        if ((b & 1) != 0) product ^= a;
    }
    return product;
}

// The shift is done in int, so the bits pushed above bit 7 are dropped by the cast after their
// copies have come back in at the bottom.
constexpr std::uint8_t Rotl8(std::uint8_t x, int n) {
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

// Row 0 goes into the lowest byte, the same layout LoadLE32 gives a block, so Byte(word, n) is
// always row n of a column.
constexpr std::uint32_t Column(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return b0 | (std::uint32_t{b1} << 8) | (std::uint32_t{b2} << 16) | (std::uint32_t{b3} << 24);
}

// n must be 1 to 31, since a shift by 32 is undefined. A rotation by 8 moves each byte of a column
// down one row, with row 3 wrapping round to row 0.
constexpr std::uint32_t RotlWord(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

struct Tables {
    std::array<std::uint8_t, 256> S{};
    std::array<std::uint8_t, 256> InvS{};
    // Te[k][x]: SubBytes and MixColumns of byte x in row k, as a column word; Td likewise for
    // the inverse cipher; U is InvMixColumns alone, for turning round keys into decryption keys.
    std::array<std::array<std::uint32_t, 256>, 4> Te{};
    std::array<std::array<std::uint32_t, 256>, 4> Td{};
    std::array<std::uint32_t, 256> U{};
};

// The first loop gives discrete logarithms, the second the S-box and its inverse, the third the
// word tables. The order matters, because each step reads what the one before it filled.
constexpr Tables MakeTables() {
    Tables t;
    // Powers of the generator 3 give logarithms, and with them the inverses.
    std::array<std::uint8_t, 256> exp{};
    std::array<std::uint8_t, 256> log{};
    // p runs through all 255 non-zero field elements once. exp[255] and log[0] therefore stay 0,
    // and neither is used below.
    std::uint8_t p = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = p;
        log[p] = static_cast<std::uint8_t>(i);
        // p ^ XTime(p) is p times 3.
        p = static_cast<std::uint8_t>(p ^ XTime(p));
    }
    for (int x = 0; x < 256; ++x) {
        // The inverse of 3^n is 3^(255 - n). The modulo is needed for x = 1, whose logarithm 0
        // would otherwise select exp[255] instead of exp[0] = 1. Zero has no inverse and is mapped
        // to itself.
        const std::uint8_t inverse = x == 0 ? 0 : exp[(255 - log[x]) % 255];
        // XORing the byte with its four rotations is the affine map's matrix. For x = 1 the
        // inverse is 1, the rotations combine to 0x1F, and 0x1F ^ 0x63 gives 0x7C.
        const std::uint8_t s =
            static_cast<std::uint8_t>(inverse ^ Rotl8(inverse, 1) ^ Rotl8(inverse, 2) ^
                                      Rotl8(inverse, 3) ^ Rotl8(inverse, 4) ^ 0x63);
        t.S[x] = s;
        // The S-box is a permutation, so every entry of InvS gets written exactly once, though not
        // in index order.
        t.InvS[s] = static_cast<std::uint8_t>(x);
    }
    // This needs a loop of its own: InvS[x] may be filled by a later x of the loop above.
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = t.S[x];
        const std::uint8_t v = t.InvS[x];
        const auto b = static_cast<std::uint8_t>(x);
        // The first column of the MixColumns matrix is 2, 1, 1, 3. For x = 0, s is 0x63, its
        // double 0xC6 and its triple 0xA5, so the word is 0xA56363C6.
        const std::uint32_t te = Column(GfMul(s, 2), s, s, GfMul(s, 3));
        // The same for the inverse matrix, whose first column is 14, 9, 13, 11.
        const std::uint32_t td = Column(GfMul(v, 14), GfMul(v, 9), GfMul(v, 13), GfMul(v, 11));
        // U applies the same inverse coefficients to the index itself, with no S-box step.
        t.U[x] = Column(GfMul(b, 14), GfMul(b, 9), GfMul(b, 13), GfMul(b, 11));
        t.Te[0][x] = te;
        t.Td[0][x] = td;
        for (int k = 1; k < 4; ++k) {
            // Both matrices are circulant, so the contribution of a byte in row k is that of row 0
            // rotated down k rows.
            t.Te[k][x] = RotlWord(te, 8 * k);
            t.Td[k][x] = RotlWord(td, 8 * k);
        }
    }
    return t;
}

constexpr Tables kTables = MakeTables();
static_assert(kTables.S[0x00] == 0x63 && kTables.S[0x53] == 0xED && kTables.InvS[0x63] == 0x00,
              "S-box differs from FIPS-197 Figure 7");

// n is the row, 0 to 3. The result is below 256 and so is always a valid table index.
inline std::uint32_t Byte(std::uint32_t word, int n) {
    return (word >> (8 * n)) & 0xFF;
}

// The block as four little-endian columns, encrypted in place.
inline void EncryptColumns(const std::uint32_t* w, int rounds, std::uint32_t (&state)[4]) {
    const auto& te = kTables.Te;
    // The key addition before the first round uses words 0 to 3 of the schedule.
    std::uint32_t s0 = state[0] ^ w[0];
    std::uint32_t s1 = state[1] ^ w[1];
    std::uint32_t s2 = state[2] ^ w[2];
    std::uint32_t s3 = state[3] ^ w[3];
    // These are the rounds with MixColumns, one fewer than the round count: nine for a count of
    // 10.
    for (int r = 1; r < rounds; ++r) {
        const std::uint32_t* k = w + 4 * r;
        // ShiftRows is done by the choice of words: row n of column j is taken from column (j + n)
        // mod 4. All four results go to temporaries first, because each old column feeds each new
        // one.
        const std::uint32_t t0 = te[0][Byte(s0, 0)] ^ te[1][Byte(s1, 1)] ^ te[2][Byte(s2, 2)] ^
                                 te[3][Byte(s3, 3)] ^ k[0];
        const std::uint32_t t1 = te[0][Byte(s1, 0)] ^ te[1][Byte(s2, 1)] ^ te[2][Byte(s3, 2)] ^
                                 te[3][Byte(s0, 3)] ^ k[1];
        const std::uint32_t t2 = te[0][Byte(s2, 0)] ^ te[1][Byte(s3, 1)] ^ te[2][Byte(s0, 2)] ^
                                 te[3][Byte(s1, 3)] ^ k[2];
        const std::uint32_t t3 = te[0][Byte(s3, 0)] ^ te[1][Byte(s0, 1)] ^ te[2][Byte(s1, 2)] ^
                                 te[3][Byte(s2, 3)] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    // The last round has no MixColumns: SubBytes and ShiftRows from the byte table.
    const auto& S = kTables.S;
    // The last round key follows those of the loop: words 40 to 43 for 10 rounds, 56 to 59 for 14.
    const std::uint32_t* k = w + 4 * rounds;
    // Writing state here is harmless, since the right-hand sides read only s0 to s3.
    state[0] = Column(S[Byte(s0, 0)], S[Byte(s1, 1)], S[Byte(s2, 2)], S[Byte(s3, 3)]) ^ k[0];
    state[1] = Column(S[Byte(s1, 0)], S[Byte(s2, 1)], S[Byte(s3, 2)], S[Byte(s0, 3)]) ^ k[1];
    state[2] = Column(S[Byte(s2, 0)], S[Byte(s3, 1)], S[Byte(s0, 2)], S[Byte(s1, 3)]) ^ k[2];
    state[3] = Column(S[Byte(s3, 0)], S[Byte(s0, 1)], S[Byte(s1, 2)], S[Byte(s2, 3)]) ^ k[3];
}

// Little-endian loads and stores keep the FIPS-197 byte order whatever the alignment of the block.
inline void EncryptOne(const std::uint32_t* w, int rounds, std::uint8_t* block) {
    std::uint32_t state[4];
    for (int i = 0; i < 4; ++i) state[i] = LoadLE32(block + 4 * i);
    EncryptColumns(w, rounds, state);
    for (int i = 0; i < 4; ++i) StoreLE32(block + 4 * i, state[i]);
}

// The equivalent inverse cipher, with the same shape as encryption. d is ordered like the
// encryption keys and is walked from the last round key down to d[0]. Td applies InvMixColumns
// before the key is added, so the keys of the middle rounds must already have been through
// InvMixColumn; the first and last are used as they are.
inline void DecryptOne(const std::uint32_t* d, int rounds, std::uint8_t* block) {
    const auto& td = kTables.Td;
    const std::uint32_t* k = d + 4 * rounds;
    std::uint32_t s0 = LoadLE32(block) ^ k[0];
    std::uint32_t s1 = LoadLE32(block + 4) ^ k[1];
    std::uint32_t s2 = LoadLE32(block + 8) ^ k[2];
    std::uint32_t s3 = LoadLE32(block + 12) ^ k[3];
    for (int r = rounds - 1; r >= 1; --r) {
        k = d + 4 * r;
        // InvShiftRows runs the other way from encryption: row n of column j comes from column (j
        // - n) mod 4, hence the order s0, s3, s2, s1.
        const std::uint32_t t0 = td[0][Byte(s0, 0)] ^ td[1][Byte(s3, 1)] ^ td[2][Byte(s2, 2)] ^
                                 td[3][Byte(s1, 3)] ^ k[0];
        const std::uint32_t t1 = td[0][Byte(s1, 0)] ^ td[1][Byte(s0, 1)] ^ td[2][Byte(s3, 2)] ^
                                 td[3][Byte(s2, 3)] ^ k[1];
        const std::uint32_t t2 = td[0][Byte(s2, 0)] ^ td[1][Byte(s1, 1)] ^ td[2][Byte(s0, 2)] ^
                                 td[3][Byte(s3, 3)] ^ k[2];
        const std::uint32_t t3 = td[0][Byte(s3, 0)] ^ td[1][Byte(s2, 1)] ^ td[2][Byte(s1, 2)] ^
                                 td[3][Byte(s0, 3)] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const auto& V = kTables.InvS;
    // The closing round has no InvMixColumns, so it uses the plain inverse S-box. The whole block
    // is already in s0 to s3, which makes storing over it in place possible.
    StoreLE32(block, Column(V[Byte(s0, 0)], V[Byte(s3, 1)], V[Byte(s2, 2)], V[Byte(s1, 3)]) ^ d[0]);
    StoreLE32(block + 4,
              Column(V[Byte(s1, 0)], V[Byte(s0, 1)], V[Byte(s3, 2)], V[Byte(s2, 3)]) ^ d[1]);
    StoreLE32(block + 8,
              Column(V[Byte(s2, 0)], V[Byte(s1, 1)], V[Byte(s0, 2)], V[Byte(s3, 3)]) ^ d[2]);
    StoreLE32(block + 12,
              Column(V[Byte(s3, 0)], V[Byte(s2, 1)], V[Byte(s1, 2)], V[Byte(s0, 3)]) ^ d[3]);
}

}  // namespace

// Substitutes the bytes where they stand. A key expansion that also needs the word rotated must do
// that itself.
std::uint32_t SubWord(std::uint32_t word) {
    const auto& S = kTables.S;
    return Column(S[Byte(word, 0)], S[Byte(word, 1)], S[Byte(word, 2)], S[Byte(word, 3)]);
}

// The map is linear, so the four bytes can be looked up separately and XORed. One table serves all
// rows: the rotation puts the row 0 product where rows 1 to 3 need it.
std::uint32_t InvMixColumn(std::uint32_t column) {
    const auto& U = kTables.U;
    return U[Byte(column, 0)] ^ RotlWord(U[Byte(column, 1)], 8) ^ RotlWord(U[Byte(column, 2)], 16) ^
           RotlWord(U[Byte(column, 3)], 24);
}

// Blocks are independent of each other and are replaced in place; zero blocks do nothing.
void EncryptWithTables(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                       std::size_t blocks) {
    for (std::size_t i = 0; i < blocks; ++i) EncryptOne(schedule, rounds, data + 16 * i);
}

void DecryptWithTables(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                       std::size_t blocks) {
    // The offset is the same for every key size, 60 words being the 15 round keys of 14 rounds.
    // With 10 rounds encryption uses words 0 to 43 and decryption words 60 to 103.
    const std::uint32_t* d = schedule + kDecryptionKeyOffset;
    for (std::size_t i = 0; i < blocks; ++i) DecryptOne(d, rounds, data + 16 * i);
}

// Each block is XORed with the chain value and encrypted, and the result then updates the chain. A
// block is read completely before its output is stored, so source and dest may be the same buffer.
void ChainEncryptWithTables(const std::uint32_t* schedule, int rounds, const std::uint8_t* source,
                            std::uint8_t* dest, std::size_t blocks, std::uint8_t* feedback,
                            bool cts) {
    std::uint32_t f[4];
    for (int i = 0; i < 4; ++i) f[i] = LoadLE32(feedback + 4 * i);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint32_t state[4];
        for (int i = 0; i < 4; ++i) state[i] = LoadLE32(source + 16 * b + 4 * i) ^ f[i];
        EncryptColumns(schedule, rounds, state);
        for (int i = 0; i < 4; ++i) {
            StoreLE32(dest + 16 * b + 4 * i, state[i]);
            // With cts the chain gathers all ciphertexts so far: after two blocks it is F ^ C1 ^
            // C2. Otherwise it is simply the latest ciphertext, C2.
            f[i] = cts ? f[i] ^ state[i] : state[i];
        }
    }
    // Handing the chain back lets the next call continue where this one stopped.
    for (int i = 0; i < 4; ++i) StoreLE32(feedback + 4 * i, f[i]);
}

#if defined(LUMVAULT_AES_X86)

// AESENC is ShiftRows, SubBytes, MixColumns and AddRoundKey, and AESDEC is the matching round of
// the equivalent inverse cipher, so both run on round keys from any expansion, ours included.
#define LUMVAULT_AES_TARGET __attribute__((target("aes,sse2")))

namespace {

// The unaligned load makes no demand on the schedule's alignment. The target attribute lets this
// function use the instructions while the rest of the program is compiled for processors that lack
// them.
LUMVAULT_AES_TARGET inline __m128i LoadKey(const std::uint32_t* words) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
}

LUMVAULT_AES_TARGET inline __m128i LoadBlock(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

LUMVAULT_AES_TARGET inline void StoreBlock(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The init call is needed if this runs before static constructors, when the compiler's runtime may
// not have filled in the processor data yet.
bool CpuHasAesInstructions() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
}

// The rounds are unrolled for each of the three round counts, so the round keys stay in
// registers for a whole call.
template <int Rounds>
LUMVAULT_AES_TARGET inline void LoadRoundKeys(const std::uint32_t* words, __m128i (&k)[15]) {
    // There is one more key than there are rounds. The array fits the largest case; with fewer
    // rounds its upper entries stay unset and must not be read.
    for (int r = 0; r <= Rounds; ++r) k[r] = LoadKey(words + 4 * r);
}

// The caller must already have XORed k[0] into b, which lets ChainEncryptAes combine that XOR with
// the chaining.
template <int Rounds>
LUMVAULT_AES_TARGET inline __m128i EncryptRounds(__m128i b, const __m128i (&k)[15]) {
    for (int r = 1; r < Rounds; ++r) b = _mm_aesenc_si128(b, k[r]);
    return _mm_aesenclast_si128(b, k[Rounds]);
}

// Eight blocks side by side hide the latency of the instructions behind each other.
constexpr std::size_t kLanes = 8;

template <int Rounds>
LUMVAULT_AES_TARGET void EncryptBlocksAes(const std::uint32_t* schedule, std::uint8_t* data,
                                          std::size_t blocks) {
    __m128i k[15];
    LoadRoundKeys<Rounds>(schedule, k);
    std::size_t i = 0;
    // Takes full groups only: 19 blocks make two groups of eight and leave three for the loop
    // below.
    for (; i + kLanes <= blocks; i += kLanes) {
        std::uint8_t* p = data + 16 * i;
        __m128i b[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j) b[j] = _mm_xor_si128(LoadBlock(p + 16 * j), k[0]);
        // The lanes must be the inner loop: each instruction then depends on none of the previous
        // seven, and the processor can overlap them.
        for (int r = 1; r < Rounds; ++r) {
            for (std::size_t j = 0; j < kLanes; ++j) b[j] = _mm_aesenc_si128(b[j], k[r]);
        }
        for (std::size_t j = 0; j < kLanes; ++j) {
            StoreBlock(p + 16 * j, _mm_aesenclast_si128(b[j], k[Rounds]));
        }
    }
    for (; i < blocks; ++i) {
        std::uint8_t* p = data + 16 * i;
        StoreBlock(p, EncryptRounds<Rounds>(_mm_xor_si128(LoadBlock(p), k[0]), k));
    }
}

// Mirrors EncryptBlocksAes with the decryption keys, used from k[Rounds] down to k[0].
template <int Rounds>
LUMVAULT_AES_TARGET void DecryptBlocksAes(const std::uint32_t* schedule, std::uint8_t* data,
                                          std::size_t blocks) {
    __m128i k[15];
    LoadRoundKeys<Rounds>(schedule + kDecryptionKeyOffset, k);
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        std::uint8_t* p = data + 16 * i;
        __m128i b[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j) {
            b[j] = _mm_xor_si128(LoadBlock(p + 16 * j), k[Rounds]);
        }
        for (int r = Rounds - 1; r >= 1; --r) {
            for (std::size_t j = 0; j < kLanes; ++j) b[j] = _mm_aesdec_si128(b[j], k[r]);
        }
        for (std::size_t j = 0; j < kLanes; ++j) {
            StoreBlock(p + 16 * j, _mm_aesdeclast_si128(b[j], k[0]));
        }
    }
    // The remaining blocks, at most seven, go one at a time through the same steps.
    for (; i < blocks; ++i) {
        std::uint8_t* p = data + 16 * i;
        __m128i b = _mm_xor_si128(LoadBlock(p), k[Rounds]);
        for (int r = Rounds - 1; r >= 1; --r) b = _mm_aesdec_si128(b, k[r]);
        StoreBlock(p, _mm_aesdeclast_si128(b, k[0]));
    }
}

// Each block waits for the one before; the plain text's XOR with the first round key is done
// off that path, so only one XOR with the chain sits between two blocks' rounds.
template <int Rounds>
LUMVAULT_AES_TARGET void ChainEncryptAes(const std::uint32_t* schedule, const std::uint8_t* source,
                                         std::uint8_t* dest, std::size_t blocks,
                                         std::uint8_t* feedback, bool cts) {
    __m128i k[15];
    LoadRoundKeys<Rounds>(schedule, k);
    __m128i f = LoadBlock(feedback);
    for (std::size_t i = 0; i < blocks; ++i) {
        const __m128i keyed = _mm_xor_si128(LoadBlock(source + 16 * i), k[0]);
        // XOR can be done in any order, so (P ^ k0) ^ F equals the (P ^ F) ^ k0 that the cipher
        // calls for.
        const __m128i c = EncryptRounds<Rounds>(_mm_xor_si128(keyed, f), k);
        StoreBlock(dest + 16 * i, c);
        f = cts ? _mm_xor_si128(f, c) : c;
    }
    StoreBlock(feedback, f);
}

// cmCTS / cmCBC decryption chaining as it goes: the chain value of each block is known before
// its rounds end, so it is folded into the last round key (AESDECLAST ends with an XOR).
template <int Rounds>
LUMVAULT_AES_TARGET void ChainDecryptAes(const std::uint32_t* schedule, std::uint8_t* data,
                                         std::size_t blocks, std::uint8_t* feedback,
                                         std::uint8_t* lastCipher, bool cts) {
    __m128i k[15];
    LoadRoundKeys<Rounds>(schedule + kDecryptionKeyOffset, k);
    __m128i f = LoadBlock(feedback);
    // c ends up as the last ciphertext block; starting from the chain value keeps it defined
    // before any block is read.
    __m128i c = f;
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        std::uint8_t* p = data + 16 * i;
        __m128i b[kLanes], last[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j) {
            // The ciphertext is picked up before the stores below overwrite it with plain text.
            // Both the chain and lastCipher need it.
            c = LoadBlock(p + 16 * j);
            // This must come before f is updated, as block j is unmasked with the chain value that
            // preceded it. The final instruction XORs in f ^ k0, which yields D(C) ^ F in one
            // step.
            last[j] = _mm_xor_si128(f, k[0]);
            f = cts ? _mm_xor_si128(f, c) : c;
            b[j] = _mm_xor_si128(c, k[Rounds]);
        }
        // Unlike chained encryption, this can run eight lanes wide, because the chain values
        // depend on ciphertext alone and are all known in advance.
        for (int r = Rounds - 1; r >= 1; --r) {
            for (std::size_t j = 0; j < kLanes; ++j) b[j] = _mm_aesdec_si128(b[j], k[r]);
        }
        for (std::size_t j = 0; j < kLanes; ++j) {
            StoreBlock(p + 16 * j, _mm_aesdeclast_si128(b[j], last[j]));
        }
    }
    for (; i < blocks; ++i) {
        std::uint8_t* p = data + 16 * i;
        c = LoadBlock(p);
        __m128i b = _mm_xor_si128(c, k[Rounds]);
        for (int r = Rounds - 1; r >= 1; --r) b = _mm_aesdec_si128(b, k[r]);
        // The old f is consumed here, so its update has to stay on the line after.
        StoreBlock(p, _mm_aesdeclast_si128(b, _mm_xor_si128(f, k[0])));
        f = cts ? _mm_xor_si128(f, c) : c;
    }
    StoreBlock(feedback, f);
    StoreBlock(lastCipher, c);
}

}  // namespace

// A function-local static is initialised once, even if several threads make the first call
// together.
bool HasAesInstructions() {
    static const bool has = CpuHasAesInstructions();
    return has;
}

// Turns the run-time round count into a template argument. Anything other than 10 or 12 runs as 14
// rounds, so rounds must be the count that belongs to the loaded schedule.
LUMVAULT_AES_TARGET void EncryptWithAesInstructions(const std::uint32_t* schedule, int rounds,
                                                    std::uint8_t* data, std::size_t blocks) {
    switch (rounds) {
        case 10:
            EncryptBlocksAes<10>(schedule, data, blocks);
            break;
        case 12:
            EncryptBlocksAes<12>(schedule, data, blocks);
            break;
        default:
            EncryptBlocksAes<14>(schedule, data, blocks);
            break;
    }
}

LUMVAULT_AES_TARGET void DecryptWithAesInstructions(const std::uint32_t* schedule, int rounds,
                                                    std::uint8_t* data, std::size_t blocks) {
    switch (rounds) {
        case 10:
            DecryptBlocksAes<10>(schedule, data, blocks);
            break;
        case 12:
            DecryptBlocksAes<12>(schedule, data, blocks);
            break;
        default:
            DecryptBlocksAes<14>(schedule, data, blocks);
            break;
    }
}

LUMVAULT_AES_TARGET void ChainEncryptWithAesInstructions(const std::uint32_t* schedule, int rounds,
                                                         const std::uint8_t* source,
                                                         std::uint8_t* dest, std::size_t blocks,
                                                         std::uint8_t* feedback, bool cts) {
    switch (rounds) {
        case 10:
            ChainEncryptAes<10>(schedule, source, dest, blocks, feedback, cts);
            break;
        case 12:
            ChainEncryptAes<12>(schedule, source, dest, blocks, feedback, cts);
            break;
        default:
            ChainEncryptAes<14>(schedule, source, dest, blocks, feedback, cts);
            break;
    }
}

// The schedule is passed from its start, as for encryption; ChainDecryptAes adds the offset of the
// decryption keys itself.
LUMVAULT_AES_TARGET void ChainDecryptWithAesInstructions(const std::uint32_t* schedule, int rounds,
                                                         std::uint8_t* data, std::size_t blocks,
                                                         std::uint8_t* feedback,
                                                         std::uint8_t* lastCipher, bool cts) {
    switch (rounds) {
        case 10:
            ChainDecryptAes<10>(schedule, data, blocks, feedback, lastCipher, cts);
            break;
        case 12:
            ChainDecryptAes<12>(schedule, data, blocks, feedback, lastCipher, cts);
            break;
        default:
            ChainDecryptAes<14>(schedule, data, blocks, feedback, lastCipher, cts);
            break;
    }
}

#else

// Sends callers to the table functions on other processors.
bool HasAesInstructions() {
    return false;
}

// Never called where HasAesInstructions() is false; the tables give the same results.
void EncryptWithAesInstructions(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                                std::size_t blocks) {
    EncryptWithTables(schedule, rounds, data, blocks);
}

void DecryptWithAesInstructions(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                                std::size_t blocks) {
    DecryptWithTables(schedule, rounds, data, blocks);
}

void ChainEncryptWithAesInstructions(const std::uint32_t* schedule, int rounds,
                                     const std::uint8_t* source, std::uint8_t* dest,
                                     std::size_t blocks, std::uint8_t* feedback, bool cts) {
    ChainEncryptWithTables(schedule, rounds, source, dest, blocks, feedback, cts);
}

// Does the chaining one block at a time around the table decryption, following the same rule as
// the version with instructions.
void ChainDecryptWithAesInstructions(const std::uint32_t* schedule, int rounds, std::uint8_t* data,
                                     std::size_t blocks, std::uint8_t* feedback,
                                     std::uint8_t* lastCipher, bool cts) {
    std::uint8_t c[16] = {};
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint8_t* p = data + 16 * i;
        // Decryption overwrites the block in place, so its ciphertext is saved first for the chain
        // and for lastCipher.
        std::memcpy(c, p, 16);
        DecryptWithTables(schedule, rounds, p, 1);
        // The XOR uses the chain value from before this block; feedback may change only
        // afterwards.
        XorBytes(p, p, feedback, 16);
        if (cts) {
            XorBytes(feedback, feedback, c, 16);
        } else {
            std::memcpy(feedback, c, 16);
        }
    }
    std::memcpy(lastCipher, c, 16);
}

#endif

}  // namespace lumvault::rijndael
