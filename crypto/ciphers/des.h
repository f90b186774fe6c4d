// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The DES family: single DES, two- and three-key triple DES on 8-byte blocks, the same on 16-
// and 24-byte blocks made of DES lanes that exchange words between passes, and DESX.
#include "crypto/cipher.h"
#include "crypto/ciphers/des_core.h"

namespace lumvault {

// Single DES (FIPS 46-3); the base of every other member, which shares its core.
// KeySchedule: the encryption schedule of the key at byte 0, its decryption schedule at 128.
class TCipher_1DES : public TCipher {
  public:
    static constexpr CipherSizes Sizes{8, 8, 256};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_1DES() : TCipher_1DES(StaticClass()) {}
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    explicit TCipher_1DES(const CipherClass& cipherClass) : TCipher(cipherClass) {}
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;

    // DES schedule number i of KeySchedule (128 bytes each).
    const std::uint32_t* Area(int i) const;

    // What each direction runs over the 8-byte lanes of a block; every block routine of the
    // family goes through these.
    virtual DesPlan EncryptPlan() const;
    virtual DesPlan DecryptPlan() const;
    virtual int Lanes() const { return 1; }

    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;
};

// Two-key triple DES, E(K1) D(K2) E(K1), on 8-byte blocks.
// KeySchedule: E(K1), D(K2), then for decryption D(K1), E(K2).
class TCipher_2DES : public TCipher_1DES {
  public:
    static constexpr CipherSizes Sizes{8, 16, 512};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_2DES() : TCipher_2DES(StaticClass()) {}

  protected:
    explicit TCipher_2DES(const CipherClass& cipherClass) : TCipher_1DES(cipherClass) {}
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    DesPlan EncryptPlan() const override;
    DesPlan DecryptPlan() const override;
};

// Two-key triple DES on 16-byte blocks: two DES lanes exchanging words between the passes.
class TCipher_2DDES final : public TCipher_2DES {
  public:
    static constexpr CipherSizes Sizes{16, 16, 512};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_2DDES() : TCipher_2DES(StaticClass()) {}

  protected:
    int Lanes() const override { return 2; }
};

// Three-key triple DES, E(K1) D(K2) E(K3), on 8-byte blocks.
// KeySchedule: E(K1), D(K2), E(K3), then for decryption D(K3), E(K2), D(K1).
class TCipher_3DES : public TCipher_1DES {
  public:
    static constexpr CipherSizes Sizes{8, 24, 768};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_3DES() : TCipher_3DES(StaticClass()) {}

  protected:
    explicit TCipher_3DES(const CipherClass& cipherClass) : TCipher_1DES(cipherClass) {}
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    DesPlan EncryptPlan() const override;
    DesPlan DecryptPlan() const override;
};

// Three-key triple DES on 16-byte blocks: two DES lanes exchanging words between the passes.
class TCipher_3DDES final : public TCipher_3DES {
  public:
    static constexpr CipherSizes Sizes{16, 24, 768};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_3DDES() : TCipher_3DES(StaticClass()) {}

  protected:
    int Lanes() const override { return 2; }
};

// Three-key triple DES on 24-byte blocks: three DES lanes; only words 1 and 2 are exchanged,
// so the third lane is plain triple DES.
class TCipher_3TDES final : public TCipher_3DES {
  public:
    static constexpr CipherSizes Sizes{24, 24, 768};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_3TDES() : TCipher_3DES(StaticClass()) {}

  protected:
    int Lanes() const override { return 3; }
};

// DESX: DES with whitening before (W1, the key's second 8 bytes) and after (W2, derived from
// all 16 key bytes). KeySchedule: E(K), D(K), W1 at byte 256, W2 at byte 264.
class TCipher_DESX final : public TCipher_1DES {
  public:
    static constexpr CipherSizes Sizes{8, 16, 272};
    static const std::uint8_t ReferenceVector[32];
    static const CipherClass& StaticClass();

    TCipher_DESX() : TCipher_1DES(StaticClass()) {}

  protected:
    // DESX takes its first 16 key bytes before the key load, so a longer key is cut even where
    // other ciphers refuse it.
    void PrepareKeyLoad(const std::uint8_t* key, std::int32_t& size) override;
    void SetupSchedule(const std::uint8_t* key, std::int32_t size) override;
    DesPlan EncryptPlan() const override;
    DesPlan DecryptPlan() const override;
};

}  // namespace lumvault
