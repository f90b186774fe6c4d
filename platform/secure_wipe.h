// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one place that overwrites secrets, so the compiler cannot drop the stores as dead.
#include <cstddef>
#include <cstring>

namespace lumvault {

inline void SecureFill(void* p, int value, std::size_t n) {
    if (n == 0 || p == nullptr) return;
    std::memset(p, value, n);
    // Tell the optimiser the memory is observed, so the memset above stays.
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

inline void SecureZero(void* p, std::size_t n) {
    SecureFill(p, 0, n);
}

// A string or byte vector wiped when it goes, whichever way its scope ends: Wiped holds it,
// WipedOnExit guards one that lives elsewhere.
template <class Buffer>
struct Wiped {
    static_assert(sizeof(*Buffer().data()) == 1, "a buffer of bytes");
    Buffer Value;
    ~Wiped() { SecureZero(Value.data(), Value.size()); }
};

template <class Buffer>
struct WipedOnExit {
    static_assert(sizeof(*Buffer().data()) == 1, "a buffer of bytes");
    Buffer& Value;
    ~WipedOnExit() { SecureZero(Value.data(), Value.size()); }
};

}  // namespace lumvault
