// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Copies of the heap blocks released while a watch is alive, taken by this test program's own
// operator delete just before the memory goes back to the allocator. They show what an object
// leaves behind in memory that is no longer anyone's to wipe.
#include <cstdint>
#include <vector>

namespace lumvault::faults {

struct FreedBlock {
    const void* Address;
    std::vector<std::uint8_t> Bytes;
};

class FreedMemoryWatch final {
  public:
    FreedMemoryWatch();
    ~FreedMemoryWatch();
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    // The blocks released so far, in order.
    std::vector<FreedBlock> Blocks() const;
};

}  // namespace lumvault::faults
