// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SAFER K and SAFER SK (J. L. Massey): 64-bit block, byte-oriented, with the original key
// schedule (K) or the strengthened one (SK), for 40-, 64- and 128-bit keys.
#include "crypto/cipher.h"
#include "crypto/ciphers/safer_wide.h"

namespace lumvault {

// Which key length and key schedule a SAFER object runs. K and SK choose the key length from
// the key loaded; codes SK and above use the strengthened schedule.
enum class SaferVariantCode : std::uint8_t {
    K = 0,
    K40 = 1,
    K64 = 2,
    K128 = 3,
    SK = 4,
    SK40 = 5,
    SK64 = 6,
    SK128 = 7,
};

// The shared implementation. Used on its own it runs SK and picks SK-40, SK-64 or SK-128 by
// the length of the key.
class TCipher_SAFER : public TCipher {
  public:
    static constexpr CipherSizes Sizes{8, 16, 768};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    static constexpr std::int32_t MinRounds = 4;
    static constexpr std::int32_t MaxRounds = 13;

    TCipher_SAFER() : TCipher_SAFER(StaticClass(), SaferVariantCode::SK) {}

    // Read at the next key load: a value from MinRounds to MaxRounds is kept, anything else is
    // replaced by the variant's usual count. The object keeps running the count its current
    // key was scheduled for, whatever is stored here later.
    std::int32_t RoundCount = 0;

    // The variant the current key was scheduled with (K and SK resolved by key length).
    SaferVariantCode SaferVariant() const { return saferVariant_; }

    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    TCipher_SAFER(const CipherClass& cipherClass, SaferVariantCode classVariant)
        : TCipher(cipherClass), classVariant_(classVariant) {}

    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;

  private:
    // The schedule as the vector rounds of safer_wide.h take it.
    safer_wide::Schedule WideSchedule();

    const SaferVariantCode classVariant_;
    SaferVariantCode saferVariant_ = SaferVariantCode::K;
    std::int32_t scheduledRounds_ = 0;
};

class TCipher_SAFER_K40 : public TCipher_SAFER {
  public:
    static constexpr CipherSizes Sizes{8, 5, 768};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_SAFER_K40() : TCipher_SAFER(StaticClass(), SaferVariantCode::K40) {}

  protected:
    TCipher_SAFER_K40(const CipherClass& cipherClass, SaferVariantCode classVariant)
        : TCipher_SAFER(cipherClass, classVariant) {}
};

class TCipher_SAFER_SK40 final : public TCipher_SAFER_K40 {
  public:
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_SAFER_SK40() : TCipher_SAFER_K40(StaticClass(), SaferVariantCode::SK40) {}
};

class TCipher_SAFER_K64 : public TCipher_SAFER {
  public:
    static constexpr CipherSizes Sizes{8, 8, 768};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_SAFER_K64() : TCipher_SAFER(StaticClass(), SaferVariantCode::K64) {}

  protected:
    TCipher_SAFER_K64(const CipherClass& cipherClass, SaferVariantCode classVariant)
        : TCipher_SAFER(cipherClass, classVariant) {}
};

class TCipher_SAFER_SK64 final : public TCipher_SAFER_K64 {
  public:
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_SAFER_SK64() : TCipher_SAFER_K64(StaticClass(), SaferVariantCode::SK64) {}
};

class TCipher_SAFER_K128 : public TCipher_SAFER {
  public:
    static constexpr CipherSizes Sizes{8, 16, 768};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_SAFER_K128() : TCipher_SAFER(StaticClass(), SaferVariantCode::K128) {}

  protected:
    TCipher_SAFER_K128(const CipherClass& cipherClass, SaferVariantCode classVariant)
        : TCipher_SAFER(cipherClass, classVariant) {}
};

class TCipher_SAFER_SK128 final : public TCipher_SAFER_K128 {
  public:
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_SAFER_SK128() : TCipher_SAFER_K128(StaticClass(), SaferVariantCode::SK128) {}
};

}  // namespace lumvault
