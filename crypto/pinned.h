// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A way to keep the shape of an expression in a cipher round.
#include <cstdint>

namespace lumvault {

// Returns x unchanged, through an empty asm the optimiser cannot see into. Compilers join a
// run of XORs, ORs or additions into one line of operations in an order of their own, which in
// a table-driven round can wait for every look-up in turn and put the last one to arrive first.
// Pinning partial results keeps the tree as written: pairs of look-ups joined side by side, and
// the term that arrives last joined last.
inline std::uint32_t Pinned(std::uint32_t x) {
#if defined(__GNUC__)
    __asm__("" : "+r"(x));
#endif
    return x;
}

}  // namespace lumvault
