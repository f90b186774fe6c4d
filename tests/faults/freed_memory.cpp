// SPDX-License-Identifier: GPL-2.0-or-later
// The program-wide operator new and delete of this test program: plain malloc and free, with
// delete copying the block first while a FreedMemoryWatch is alive. The copies go into a fixed
// arena, so that recording never allocates.
#include "freed_memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace lumvault::faults {
namespace {

// 8 MiB, or 8388608 bytes, shared by all the blocks of one watch.
constexpr std::size_t kArenaBytes = 8u << 20;
constexpr std::size_t kMaxBlocks = 4096;

// Address only identifies the block, whose memory has been freed; the bytes are at Offset in the
// arena.
struct Record {
    const void* Address;
    std::size_t Offset;
    std::size_t Size;
};

// Comes zeroed from calloc with no constructor run, so each member must be valid as all zero
// bytes. A default other than zero written here would have no effect.
struct Recorder {
    bool Watching = false;
    std::size_t Used = 0;
    std::size_t Count = 0;
    bool Overflowed = false;
    Record Records[kMaxBlocks];
    unsigned char Arena[kArenaBytes];
};

// Taken from calloc, not from the operator new that this recorder serves, and never freed, so
// deletes during program exit still find it.
Recorder& TheRecorder() {
    static Recorder* recorder = static_cast<Recorder*>(std::calloc(1, sizeof(Recorder)));
    return *recorder;
}

// Every block carries its size and the allocator's own pointer just in front of it, so that
// delete knows exactly how many bytes the object had, whatever the allocator rounds up to.
struct Header {
    void* Original;
    std::size_t Size;
};
// The least distance between the allocator's pointer and the user's, so the header always fits
// between them.
constexpr std::size_t kHeaderRoom = 16;
static_assert(sizeof(Header) <= kHeaderRoom);

void* AllocateAligned(std::size_t size, std::size_t alignment) {
    if (alignment < kHeaderRoom) alignment = kHeaderRoom;
    // Rounding up moves the start by at most alignment - 1 bytes, which the added alignment
    // covers.
    void* original = std::malloc(size + alignment + kHeaderRoom);
    if (original == nullptr) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(original) + kHeaderRoom;
    // With original 1040 and alignment 64, start is 1056 and user is (1056 + 63) / 64 * 64 = 1088.
    // The header ends right at 1088.
    const std::uintptr_t user = (start + alignment - 1) / alignment * alignment;
    auto* header = reinterpret_cast<Header*>(user - sizeof(Header));
    header->Original = original;
    header->Size = size;
    return reinterpret_cast<void*>(user);
}

void* Allocate(std::size_t size, std::size_t alignment) {
    void* p = AllocateAligned(size, alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

// Works only on pointers from AllocateAligned, since it trusts the header in front of them. The
// copy must come before free, after which the bytes may no longer be read.
void Release(void* p) noexcept {
    if (p == nullptr) return;
    const auto* header =
        reinterpret_cast<const Header*>(static_cast<unsigned char*>(p) - sizeof(Header));
    Recorder& r = TheRecorder();
    if (r.Watching) {
        const std::size_t size = header->Size;
        // A block is recorded whole or not at all. One too large for the room left sets
        // Overflowed, yet a smaller one after it can still be recorded.
        if (r.Count < kMaxBlocks && r.Used + size <= kArenaBytes) {
            std::memcpy(r.Arena + r.Used, p, size);
            r.Records[r.Count++] = {p, r.Used, size};
            r.Used += size;
        } else {
            r.Overflowed = true;
        }
    }
    std::free(header->Original);
}

}  // namespace

// Starts from an empty record. All watches share one recorder, so a second one discards what the
// first had gathered, and its end stops the recording for both.
FreedMemoryWatch::FreedMemoryWatch() {
    Recorder& r = TheRecorder();
    r.Used = 0;
    r.Count = 0;
    r.Overflowed = false;
    r.Watching = true;
}

FreedMemoryWatch::~FreedMemoryWatch() {
    TheRecorder().Watching = false;
}

std::vector<FreedBlock> FreedMemoryWatch::Blocks() const {
    Recorder& r = TheRecorder();
    // Without the pause, blocks freed as the vector grows would join the records and raise Count
    // while the loop runs.
    const bool was = r.Watching;
    r.Watching = false;  // the copies below allocate and free
    std::vector<FreedBlock> blocks;
    for (std::size_t i = 0; i < r.Count; ++i) {
        const unsigned char* start = r.Arena + r.Records[i].Offset;
        blocks.push_back(
            {r.Records[i].Address, std::vector<std::uint8_t>(start, start + r.Records[i].Size)});
    }
    if (r.Overflowed) blocks.push_back({nullptr, {}});  // an empty block marks lost records
    r.Watching = was;
    return blocks;
}

}  // namespace lumvault::faults

using lumvault::faults::Allocate;
using lumvault::faults::AllocateAligned;
using lumvault::faults::Release;

namespace {
constexpr std::size_t kDefault = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
}

// Each form of new below ends in AllocateAligned and each delete in Release, so every block has a
// header whichever forms are paired.
void* operator new(std::size_t size) {
    return Allocate(size, kDefault);
}
void* operator new[](std::size_t size) {
    return Allocate(size, kDefault);
}
// Skips Allocate, because this form must return null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, kDefault);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, kDefault);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
// The size passed in is not needed: the header holds the one requested.
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
// The language calls this form when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
// The alignment can be ignored, as the header keeps the pointer that free needs.
void operator delete(void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(p);
}
