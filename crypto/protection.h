// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The common base of ciphers and hashes: chains of protection objects and chunked coding of
// streams, files and buffers.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "crypto/cipher_mode.h"
#include "crypto/errors.h"
#include "platform/byte_stream.h"

namespace lumvault {

enum class ProtectionAction : std::uint8_t {
    ActEncode = 0,
    ActDecode = 1,
    ActScramble = 2,
    ActCalculate = 3,
    ActWipe = 4,
};

class TProtection;

// Progress of a file run: Sender, Current, Maximal. Counts are 64-bit so that sources of 2 GiB
// and more report truthfully instead of wrapping.
using TProgressEvent =
    std::function<void(TProtection* sender, std::int64_t current, std::int64_t maximal)>;

// The 32 bytes every stored reference vector starts from.
extern const std::array<std::uint8_t, 32> SharedTestData;

// Time-seeded one-way scrambler used by the wipe runs.
std::uint32_t ScrambleWithSeed(std::uint32_t seed, std::uint8_t* buffer, std::int64_t size);
std::uint32_t TimeSeed();

// Fills buffer with pseudo-random byte values 0..254: the filler of cmECB padding.
void FillPaddingBytes(std::uint8_t* buffer, std::size_t size);

class TProtection {
  public:
    static constexpr std::size_t ChunkSize = 4096;
    static constexpr std::uint8_t AllActions = 0x1F;

    explicit TProtection(TProtection* next = nullptr);
    virtual ~TProtection();
    TProtection(const TProtection&) = delete;
    TProtection& operator=(const TProtection&) = delete;

    // Reference counting: a new object has count 0; the release that brings the count to 0
    // destroys the object. An owner that never added a reference may delete it directly.
    void AddRef() { ++refCount_; }
    void Release();
    int RefCount() const { return refCount_; }

    TProtection* NextProtection() const { return next_; }
    // Links the next object of the chain; throws EProtection and keeps the old link when the
    // new one would close a cycle.
    void SetNextProtection(TProtection* next);

    std::uint8_t EnabledActions = AllActions;
    bool IsEnabled(ProtectionAction action) const {
        return (EnabledActions >> static_cast<int>(action)) & 1;
    }

    // Hooks that see every chunk of a run in order; the base passes them down the chain.
    virtual void ChunkStart(ProtectionAction action);
    virtual void ChunkEnd(ProtectionAction action);
    virtual void ChunkProcess(std::uint8_t* buffer, std::int64_t size, ProtectionAction action);

    // One complete run each: ChunkStart, every chunk, ChunkEnd (also after a failure).
    // size < 0 means the whole source from its start. Sizes are 64-bit, so files of 2 GiB and
    // more are coded whole rather than cut.
    void ProcessStream(ByteStream* source, ByteStream* dest, std::int64_t size,
                       ProtectionAction action, TCipherMode mode);
    void ProcessFile(const std::string& sourceName, const std::string& destName,
                     ProtectionAction action, TCipherMode mode);
    std::int64_t ProcessBuffer(std::uint8_t* buffer, std::int64_t size, ProtectionAction action);

    // Told of every run of this object: (this, 0, size) first, after each chunk the bytes done,
    // and (this, 0, 0) at the end. Each object has its own, so that runs on several threads
    // share none.
    TProgressEvent OnProgress;

  private:
    void ReportProgress(std::int64_t current, std::int64_t maximal);

    TProtection* next_ = nullptr;
    int refCount_ = 0;
};

}  // namespace lumvault
