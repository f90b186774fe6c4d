// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The block-cipher base: key loading, the chaining buffers, the eight chaining modes and the
// wiping of secrets. A cipher class supplies only its sizes, its key schedule and its two block
// transforms.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "crypto/cipher_mode.h"
#include "crypto/hash.h"
#include "crypto/protection.h"

namespace lumvault {

class TCipher;

struct CipherSizes {
    std::int32_t BlockBytes;
    std::int32_t MaxKeySize;
    std::int32_t ScheduleSize;
    // The shortest key the class can take; LoadKey refuses a shorter one (FailureCode 1).
    std::int32_t MinKeySize = 0;
};

// What is known of a cipher class without an object: the registry and the manager work with
// these. Every cipher class has exactly one, returned by its static Class().
struct CipherClass {
    const char* ClassName;                 // "TCipher_Gost"
    CipherSizes Sizes;                     // QuerySizes
    const std::uint8_t* ReferenceVector;   // 32 bytes: the class's known answer
    std::unique_ptr<TCipher> (*Create)();  // a new object with no key

    std::string_view ShortName() const;  // the part after the first "_"
};

// StrictKeyLength: off in the program; when on, a key longer than MaxKeySize is refused
// (FailureCode 2) instead of cut.
void SetStrictKeyLength(bool on);
bool StrictKeyLength();

class TCipher : public TProtection {
  public:
    ~TCipher() override;

    const CipherClass& Class() const { return class_; }
    std::int32_t BlockBytes() const { return class_.Sizes.BlockBytes; }
    std::int32_t MinKeySize() const { return class_.Sizes.MinKeySize; }
    std::int32_t MaxKeySize() const { return class_.Sizes.MaxKeySize; }
    std::int32_t ScheduleSize() const { return class_.Sizes.ScheduleSize; }

    TCipherMode ChainMode = TCipherMode::cmCTS;

    // Loads a raw key (cut to MaxKeySize) in the fixed frame BeginKeyLoad, SetupSchedule,
    // EndKeyLoad. iv is BlockBytes bytes or null; without one the IV is E(0xFF...0xFF). A key
    // shorter than MinKeySize is refused (FailureCode 1) and leaves the object without a key.
    void LoadKey(const std::uint8_t* key, std::int32_t size, const std::uint8_t* iv = nullptr);
    // Digest the password, stretch it and load it as the key.
    void KeyFromPassword(std::string_view password, const std::uint8_t* iv = nullptr);

    void EncryptBytes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size);
    void DecryptBytes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size);

    // Returns the chain to ChainIV; ciphers with running state restore it too.
    void RestartChain();
    // Overwrites buffers and schedule and forgets the key.
    void Wipe();

    // The single-block transforms on exactly BlockBytes bytes in place. They do not check for a
    // key; the chaining code does.
    virtual void EncryptBlock(std::uint8_t* block) = 0;
    virtual void DecryptBlock(std::uint8_t* block) = 0;

    // The bits of StateBits that the framework uses; Wipe clears both.
    enum StateBit : int {
        KeyFromPasswordBit = 0,  // the key came from KeyFromPassword
        KeyLoadedBit = 1,        // a key is loaded: coding is allowed
    };
    bool HasStateBit(int bit) const { return (stateBits_ >> bit) & 1u; }
    void SetStateBit(int bit, bool on);
    std::uint32_t StateBits() const { return stateBits_; }
    bool IsReady() const { return HasStateBit(KeyLoadedBit); }

    // The hash KeyFromPassword digests with; created on first use.
    THash& KeyHash();
    void SetKeyHashClass(const HashClass* hashClass);

    // Read access for tests and tools.
    const std::uint8_t* ChainIV() const { return iv_; }
    const std::uint8_t* ChainFeedback() const { return feedback_; }
    const std::uint8_t* ChainScratch() const { return scratch_; }
    const std::uint8_t* KeySchedule() const { return schedule_; }

    // Protection hooks: encode after the rest of the chain, decode before it.
    void ChunkStart(ProtectionAction action) override;
    void ChunkEnd(ProtectionAction action) override;
    void ChunkProcess(std::uint8_t* buffer, std::int64_t size, ProtectionAction action) override;

  protected:
    explicit TCipher(const CipherClass& cipherClass);

    // Step 2 of LoadKey: build KeySchedule (and the class's own fields) from size key bytes.
    // On entry the object is wiped and size lies in MinKeySize..MaxKeySize.
    virtual void SetupSchedule(const std::uint8_t* key, std::int32_t size) = 0;
    // Runs before BeginKeyLoad, for the few classes that set a field of their own first or cut
    // the key to a length of their own.
    virtual void PrepareKeyLoad(const std::uint8_t* /*key*/, std::int32_t& /*size*/) {}
    // Runs after EndKeyLoad, for the key-stream ciphers that save their running state.
    virtual void KeyLoaded() {}
    // Run after the base RestartChain and Wipe by classes with state of their own. Such state
    // is held in Secret or SecretBytes (crypto/secret.h), which wipe it on destruction too.
    virtual void RestartOwnState() {}
    virtual void WipeOwnState() {}

    // Several whole blocks in place (cmECB, and cmCTS and cmCBC decryption, whose blocks do not
    // wait for each other). The default calls EncryptBlock / DecryptBlock once per block;
    // classes may override with loops that work on several blocks at once.
    virtual void EncryptBlocks(std::uint8_t* data, std::size_t blocks);
    virtual void DecryptBlocks(std::uint8_t* data, std::size_t blocks);
    // Whole blocks of cmCTS or cmCBC encryption, continuing the chain in feedback (BlockBytes
    // bytes): C = E(P xor F), then F := F xor C (cts) or F := C. dest may equal source. Each
    // block waits for the one before, so the default's EncryptBlock call, XOR and copy sit on
    // the critical path; classes may override with a loop that keeps the chain in registers.
    virtual void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                              std::uint8_t* feedback, bool cts);

    // Whole blocks of cmCTS or cmCBC decryption in place, continuing the chain in feedback
    // (BlockBytes bytes): P = D(C) xor F, then F := F xor C (cts) or F := C; lastCipher
    // receives the last ciphertext block. The blocks' D do not wait for each other: the default
    // runs batches of them through DecryptBlocks and chains afterwards; classes may override
    // with a loop that chains as it goes.
    virtual void DecryptChain(std::uint8_t* data, std::size_t blocks, std::uint8_t* feedback,
                              std::uint8_t* lastCipher, bool cts);

    void BeginKeyLoad(std::int32_t& size);
    void EndKeyLoad(const std::uint8_t* iv);

    std::uint8_t* Schedule() { return schedule_; }
    template <class Word>
    Word* ScheduleAs() {
        return reinterpret_cast<Word*>(schedule_);
    }
    template <class Word>
    const Word* ScheduleAs() const {
        return reinterpret_cast<const Word*>(schedule_);
    }

  private:
    void EncryptBlockModes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size);
    void DecryptBlockModes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size);
    void ByteModes(const std::uint8_t* source, std::uint8_t* dest, std::int64_t size,
                   bool decrypting);
    void CfbDecryptBatches(const std::uint8_t* source, std::uint8_t* dest, std::size_t size);
    void MacBlocks(const std::uint8_t* source, std::int64_t size);
    void ChainTail(const std::uint8_t* source, std::uint8_t* dest, std::size_t length);
    void EcbTail(const std::uint8_t* source, std::uint8_t* dest, std::size_t length,
                 bool decrypting);
    void CheckReady() const;

    const CipherClass& class_;
    std::uint32_t stateBits_ = 0;
    // One aligned allocation holds IV, feedback, scratch (n bytes each) and the schedule.
    std::uint8_t* storage_ = nullptr;
    std::size_t storageSize_ = 0;
    std::uint8_t* iv_ = nullptr;
    std::uint8_t* feedback_ = nullptr;
    std::uint8_t* scratch_ = nullptr;
    std::uint8_t* schedule_ = nullptr;
    THash* keyHash_ = nullptr;
    const HashClass* keyHashClass_ = nullptr;
};

// Builds the CipherClass of a class T, which declares
//   static constexpr CipherSizes Sizes{...};
//   static const std::uint8_t ReferenceVector[32];
template <class T>
CipherClass MakeCipherClass(const char* className) {
    return CipherClass{className, T::Sizes, T::ReferenceVector,
                       []() -> std::unique_ptr<TCipher> { return std::make_unique<T>(); }};
}

// Creates an object of the class, loading a key from password when it is not empty.
std::unique_ptr<TCipher> CreateCipher(const CipherClass& cipherClass,
                                      std::string_view password = {});

// The reference-vector recipe: the class name's characters as the key (cut to MaxKeySize), no
// IV, cmCTS, EncryptBytes over SharedTestData.
std::array<std::uint8_t, 32> ComputeReferenceVector(const CipherClass& cipherClass);

}  // namespace lumvault
