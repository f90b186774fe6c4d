// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/protection.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>

#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// Runs data through a chain of reference-counted protection objects. Streams, files and buffers
// all take the same path: ChunkStart, then ChunkProcess on the data, then ChunkEnd, which also
// runs when a chunk fails. The base versions of these three methods merely pass the call to the
// next object, so an override decides where in the chain its own work happens. ProcessFile opens
// the files and hands them to ProcessStream, which moves the data through one fixed buffer;
// ProcessBuffer works directly on the caller's memory. The free functions supply scrambling, a
// time-based seed and random padding.
std::mt19937& PaddingGenerator() {
    // Seeded once from the clock and the system's entropy source.
    static std::mt19937 generator([] {
        std::random_device device;
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        std::seed_seq seq{device(), device(), static_cast<unsigned>(now),
                          static_cast<unsigned>(now >> 32)};
        return std::mt19937(seq);
    }());
    return generator;
}

// Two names name the same file when they are the same text or the file system says they lead
// to one file (a case-insensitive volume, a link). Names that merely differ in letter case are
// different files on a case-sensitive system and must not be coded in place.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    // If the comparison fails, for instance because a file cannot be examined, the names count as
    // different files.
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// True for the empty string too; only spaces count as blank, so a tab does not.
bool IsBlank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

const std::array<std::uint8_t, 32> SharedTestData = {
    0x30, 0x44, 0xED, 0x6E, 0x45, 0xA4, 0x96, 0xF5, 0xF6, 0x35, 0xA2, 0xEB, 0x3D, 0x1A, 0x5D, 0xD6,
    0xCB, 0x1D, 0x09, 0x82, 0x2D, 0xBD, 0xF5, 0x60, 0xC2, 0xB8, 0x58, 0xA1, 0x91, 0xF9, 0x81, 0xB1};

void TProtection::ReportProgress(std::int64_t current, std::int64_t maximal) {
    if (OnProgress) OnProgress(this, current, maximal);
}

// Each byte is XORed into the low byte of the seed, the seed takes one multiply-and-add step
// modulo 2^32, and its top byte replaces the data. Seed 0 over two zero bytes gives seeds 1 and
// 0x08088406, so the bytes become 0 and 8. The final seed is returned so that a caller can carry
// on with another buffer; a null or empty buffer leaves it unchanged.
std::uint32_t ScrambleWithSeed(std::uint32_t seed, std::uint8_t* buffer, std::int64_t size) {
    if (buffer == nullptr || size <= 0) return seed;
    for (std::int64_t i = 0; i < size; ++i) {
        seed = (seed & 0xFFFFFF00u) | ((seed ^ buffer[i]) & 0xFFu);
        seed = seed * 134775813u + 1u;
        buffer[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return seed;
}

std::uint32_t TimeSeed() {
    const auto now = std::chrono::system_clock::now();
    const auto sinceMidnight =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
        std::chrono::days(1);
    const auto millis = static_cast<std::uint32_t>(sinceMidnight.count());
    // The milliseconds of the day alone would repeat for calls close together; the steady clock's
    // counter, folded to 32 bits, can tell them apart.
    const auto counter =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return millis ^ static_cast<std::uint32_t>(counter) ^ static_cast<std::uint32_t>(counter >> 32);
}

void FillPaddingBytes(std::uint8_t* buffer, std::size_t size) {
    // Both bounds are inclusive, so padding bytes lie between 0 and 254.
    std::uniform_int_distribution<int> byteValue(0, 254);
    auto& generator = PaddingGenerator();
    for (std::size_t i = 0; i < size; ++i)
        buffer[i] = static_cast<std::uint8_t>(byteValue(generator));
}

TProtection::TProtection(TProtection* next) {
    SetNextProtection(next);
}

// Gives up the reference held on the next object. If it was the last one, that object is destroyed
// and releases its own successor in turn, and so on down the chain.
TProtection::~TProtection() {
    if (next_ != nullptr) {
        TProtection* old = next_;
        next_ = nullptr;
        old->Release();
    }
}

// An object whose count is still 0 is deleted as well, so Release may only reach objects made with
// new. A local object must never be linked into a chain as the next protection.
void TProtection::Release() {
    if (--refCount_ <= 0) delete this;
}

void TProtection::SetNextProtection(TProtection* next) {
    if (next == next_) return;
    // Walks the chain that starts at next; meeting this object there means the link would close a
    // loop. The check comes before any change, so the old link is intact after the throw. A null
    // next skips the walk and just unlinks.
    for (TProtection* p = next; p != nullptr; p = p->next_) {
        if (p == this) {
            throw EProtection("Circular Protection detected, Protection Object is invalid.");
        }
    }
    // Take the new reference first: releasing the old link may destroy an object that holds
    // the last reference to the new one.
    if (next != nullptr) next->AddRef();
    TProtection* old = next_;
    next_ = next;
    if (old != nullptr) old->Release();
}

void TProtection::ChunkStart(ProtectionAction action) {
    if (next_ != nullptr) next_->ChunkStart(action);
}

void TProtection::ChunkEnd(ProtectionAction action) {
    if (next_ != nullptr) next_->ChunkEnd(action);
}

// An override sets the order of the layers by calling this before or after its own work, as THash
// does when it tells decoding from the other actions.
void TProtection::ChunkProcess(std::uint8_t* buffer, std::int64_t size, ProtectionAction action) {
    if (next_ != nullptr) next_->ChunkProcess(buffer, size, action);
}

void TProtection::ProcessStream(ByteStream* source, ByteStream* dest, std::int64_t size,
                                ProtectionAction action, TCipherMode mode) {
    if (source == nullptr) return;
    // Without a destination the source is overwritten in place. A negative size means the whole
    // source from its beginning; otherwise work starts at the current position.
    if (dest == nullptr) dest = source;
    if (size < 0) {
        size = source->Size();
        source->Seek(0);
    }
    // Runs before the RunEnd guard exists, so a failure here is not followed by ChunkEnd.
    ChunkStart(action);

    struct RunEnd {
        TProtection* self;
        ProtectionAction action;
        std::uint8_t* chunk;
        // Destructors are noexcept by default, and an exception from ChunkEnd after a successful
        // run would then end the program instead of reaching the caller.
        ~RunEnd() noexcept(false) {
            SecureZero(chunk, ChunkSize);
            self->ReportProgress(0, 0);
            // The end phase runs after a failed chunk too; a failure there must not replace the
            // one already travelling.
            if (std::uncaught_exceptions() > 0) {
                try {
                    self->ChunkEnd(action);
                } catch (...) {
                }
            } else {
                self->ChunkEnd(action);
            }
        }
    };

    ReportProgress(0, size);
    alignas(16) std::uint8_t chunk[ChunkSize] = {};
    // Declared after chunk and so destroyed before it, while the buffer to be wiped still exists.
    // It covers each way out from here on, including the early return for ActCalculate.
    RunEnd runEnd{this, action, chunk};

    std::int64_t remaining = size;
    if (action == ProtectionAction::ActCalculate) {
        while (remaining > 0) {
            const std::int64_t got =
                source->Read(chunk, std::min<std::int64_t>(remaining, ChunkSize));
            if (got < 1) break;
            ChunkProcess(chunk, got, action);
            remaining -= got;
            ReportProgress(size - remaining, size);
        }
        return;
    }

    // Source and destination may be one stream with a single position that both Read and Write
    // move. Each side's place is therefore remembered apart and sought again before use; in place,
    // a chunk read from 0 is written back to 0 and the next read resumes behind it.
    std::int64_t writePos = dest->Position();
    std::int64_t readPos = source->Position();
    while (remaining > 0) {
        source->Seek(readPos);
        std::int64_t got = source->Read(chunk, std::min<std::int64_t>(remaining, ChunkSize));
        readPos = source->Position();
        if (got < 1) break;
        // When encoding in ECB mode a short chunk is filled up with random bytes and written at
        // full size, so the output can be longer than the input. The real length is not recorded
        // here. For a short last chunk remaining falls below zero, which ends the loop.
        if (mode == TCipherMode::cmECB && action == ProtectionAction::ActEncode &&
            got < static_cast<std::int64_t>(ChunkSize)) {
            FillPaddingBytes(chunk + got, ChunkSize - static_cast<std::size_t>(got));
            got = ChunkSize;
        }
        ChunkProcess(chunk, got, action);
        dest->Seek(writePos);
        dest->Write(chunk, got);
        writePos = dest->Position();
        remaining -= got;
        ReportProgress(size - remaining, size);
    }
}

void TProtection::ProcessFile(const std::string& sourceName, const std::string& destName,
                              ProtectionAction action, TCipherMode mode) {
    // A blank destination means coding in place, except for ActCalculate, which writes nothing and
    // needs no destination.
    const bool separate = !SameFile(sourceName, destName) &&
                          (!IsBlank(destName) || action == ProtectionAction::ActCalculate);
    if (!separate) {
        FileStream source(sourceName, FileStream::OpenMode::ReadWrite);
        ProcessStream(&source, &source, source.Size(), action, mode);
        source.Close();
        return;
    }
    FileStream source(sourceName, FileStream::OpenMode::ReadShared);
    if (action == ProtectionAction::ActCalculate) {
        ProcessStream(&source, &source, source.Size(), action, mode);
        return;
    }
    FileStream dest(destName, FileStream::OpenMode::Create);
    ProcessStream(&source, &dest, source.Size(), action, mode);
    dest.Truncate();
    dest.Close();
}

// The whole buffer goes through in a single ChunkProcess call, without the chunking or padding of
// ProcessStream. If that call throws, ChunkEnd still runs, and a second failure there is dropped
// so that the caller sees the first.
std::int64_t TProtection::ProcessBuffer(std::uint8_t* buffer, std::int64_t size,
                                        ProtectionAction action) {
    ChunkStart(action);
    try {
        ChunkProcess(buffer, size, action);
    } catch (...) {
        try {
            ChunkEnd(action);
        } catch (...) {
        }
        throw;
    }
    ChunkEnd(action);
    return size;
}

}  // namespace lumvault
