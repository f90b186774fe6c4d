// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The message-digest base and RIPEMD-256, the key hash of every cipher.
#include <array>
#include <cstdint>
#include <memory>

#include "crypto/protection.h"

namespace lumvault {

class THash;

// What is known of a hash class without an object.
struct HashClass {
    const char* ClassName;
    std::int32_t DigestLength;
    const std::uint8_t* ReferenceVector;  // 32 bytes
    THash* (*Create)();                   // a new object with reference count 0
};

class THash : public TProtection {
  public:
    ~THash() override;

    virtual const HashClass& Class() const = 0;
    std::int32_t DigestLength() const { return Class().DigestLength; }

    virtual void Start();
    virtual void Absorb(const std::uint8_t* data, std::int64_t length) = 0;
    virtual void Finish();
    virtual std::uint8_t* DigestBytes() = 0;

    void ChunkStart(ProtectionAction action) override;
    void ChunkEnd(ProtectionAction action) override;
    void ChunkProcess(std::uint8_t* buffer, std::int64_t size, ProtectionAction action) override;

  protected:
    THash() = default;
    // Zeros the digest; every concrete hash calls it from its destructor, while its digest
    // storage still exists.
    void ZeroDigest();
    // Tells the next protection that a digest is complete.
    void NotifyFinished();
};

// The 64-byte block buffering and MD4-style padding shared by the MD4 family. The byte count
// is 64 bits wide, so messages of any length pad as the published algorithms do.
class THash_MD4 : public THash {
  public:
    // Until Finish, the pending block holds message bytes, which may be a password.
    ~THash_MD4() override;
    void Absorb(const std::uint8_t* data, std::int64_t length) override;
    void Finish() override;
    std::uint8_t* DigestBytes() override { return reinterpret_cast<std::uint8_t*>(stateBytes_); }

  protected:
    virtual void Compress(const std::uint8_t* block) = 0;
    void ResetBuffer();
    std::uint32_t* StateWords() { return stateWords_; }

    std::uint64_t byteCount_ = 0;
    std::uint8_t pendingBlock_[64] = {};

  private:
    // The ten state words; the digest is their first DigestLength bytes, least significant
    // byte of each word first.
    union {
        std::uint32_t stateWords_[10] = {};
        std::uint8_t stateBytes_[40];
    };
};

class THash_RipeMD256 final : public THash_MD4 {
  public:
    static const HashClass& StaticClass();
    THash_RipeMD256() = default;
    ~THash_RipeMD256() override;
    const HashClass& Class() const override { return StaticClass(); }
    void Start() override;

  private:
    void Compress(const std::uint8_t* block) override;
};

// One-shot RIPEMD-256 of a byte range.
std::array<std::uint8_t, 32> RipeMD256(const std::uint8_t* data, std::size_t length);

}  // namespace lumvault
