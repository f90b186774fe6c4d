// RC6 with 32-bit little-endian words, as its designers defined it.
#include "crypto/ciphers/rc6.h"

#include "crypto/bytes.h"
#include "crypto/ciphers/rc5_key_expansion.h"

namespace lumvault {
namespace {

inline std::uint32_t F(std::uint32_t x) {
    return Rotl32(x * (2 * x + 1), 5);
}

}  // namespace

const std::uint8_t TCipher_RC6::ReferenceVector[32] = {
    0x98, 0x71, 0x65, 0xA1, 0x10, 0xFE, 0xBD, 0xF9, 0x07, 0x85, 0x3E, 0xFC, 0x21, 0xDB, 0xFC, 0xA1,
    0x8F, 0x5F, 0x8B, 0xF7, 0x45, 0x28, 0x81, 0x0D, 0xEF, 0x9A, 0x22, 0x7A, 0xF0, 0x62, 0x2C, 0xC6};

const CipherClass& TCipher_RC6::StaticClass() {
    static const CipherClass cls = MakeCipherClass<TCipher_RC6>("TCipher_RC6");
    return cls;
}

void TCipher_RC6::SetupSchedule(const std::uint8_t* key, std::int32_t size) {
    // The expansion cycles through the key words, so it needs at least one byte.
    if (size <= 0) throw ECipherException(1, "TCipher_RC6 needs a key of 1 to 256 bytes.");
    if (roundCount_ < 16 || roundCount_ > 24) roundCount_ = 20;
    ExpandRc5Key(key, static_cast<std::size_t>(size), ScheduleAs<std::uint32_t>(),
                 static_cast<std::size_t>(2 * roundCount_ + 4));
}

void TCipher_RC6::EncryptBlock(std::uint8_t* block) {
    const std::uint32_t* s = ScheduleAs<std::uint32_t>();
    std::uint32_t a = LoadLE32(block);
    std::uint32_t b = LoadLE32(block + 4) + s[0];
    std::uint32_t c = LoadLE32(block + 8);
    std::uint32_t d = LoadLE32(block + 12) + s[1];
    for (int i = 1; i <= roundCount_; ++i) {
        const std::uint32_t u = F(b);
        const std::uint32_t v = F(d);
        const std::uint32_t na = Rotl32(a ^ u, static_cast<int>(v & 31)) + s[2 * i];
        const std::uint32_t nc = Rotl32(c ^ v, static_cast<int>(u & 31)) + s[2 * i + 1];
        // (A, B, C, D) := (B, C, D, A)
        a = b;
        b = nc;
        c = d;
        d = na;
    }
    StoreLE32(block, a + s[2 * roundCount_ + 2]);
    StoreLE32(block + 4, b);
    StoreLE32(block + 8, c + s[2 * roundCount_ + 3]);
    StoreLE32(block + 12, d);
}

void TCipher_RC6::DecryptBlock(std::uint8_t* block) {
    const std::uint32_t* s = ScheduleAs<std::uint32_t>();
    std::uint32_t a = LoadLE32(block) - s[2 * roundCount_ + 2];
    std::uint32_t b = LoadLE32(block + 4);
    std::uint32_t c = LoadLE32(block + 8) - s[2 * roundCount_ + 3];
    std::uint32_t d = LoadLE32(block + 12);
    for (int i = roundCount_; i >= 1; --i) {
        // (A, B, C, D) := (D, A, B, C)
        const std::uint32_t oldA = a;
        a = d;
        d = c;
        c = b;
        b = oldA;
        const std::uint32_t u = F(b);
        const std::uint32_t v = F(d);
        c = Rotr32(c - s[2 * i + 1], static_cast<int>(u & 31)) ^ v;
        a = Rotr32(a - s[2 * i], static_cast<int>(v & 31)) ^ u;
    }
    StoreLE32(block, a);
    StoreLE32(block + 4, b - s[0]);
    StoreLE32(block + 8, c);
    StoreLE32(block + 12, d - s[1]);
}

}  // namespace lumvault
