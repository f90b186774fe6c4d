// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Loops over whole blocks for ciphers whose transform works on 32-bit words, so that a class
// can override TCipher's EncryptChain, EncryptBlocks and DecryptBlocks with its transform
// inlined: the chain stays in registers instead of going through memory and a virtual call
// once per block. The loops compute exactly what the base's per-block loops compute.
#include <array>
#include <cstddef>
#include <cstdint>

#include "crypto/bytes.h"

namespace lumvault {

// The byte order in which a cipher reads the words of its block.
enum class WordOrder { Little, Big };

template <WordOrder Order>
inline std::uint32_t LoadWord(const std::uint8_t* p) {
    if constexpr (Order == WordOrder::Little) {
        return LoadLE32(p);
    } else {
        return LoadBE32(p);
    }
}

template <WordOrder Order>
inline void StoreWord(std::uint8_t* p, std::uint32_t v) {
    if constexpr (Order == WordOrder::Little) {
        StoreLE32(p, v);
    } else {
        StoreBE32(p, v);
    }
}

template <std::size_t W>
using BlockWords = std::array<std::uint32_t, W>;

template <std::size_t W, WordOrder Order>
inline BlockWords<W> LoadBlockWords(const std::uint8_t* p) {
    BlockWords<W> x;
    for (std::size_t i = 0; i < W; ++i) x[i] = LoadWord<Order>(p + 4 * i);
    return x;
}

template <std::size_t W, WordOrder Order>
inline void StoreBlockWords(std::uint8_t* p, const BlockWords<W>& x) {
    for (std::size_t i = 0; i < W; ++i) StoreWord<Order>(p + 4 * i, x[i]);
}

// cmCTS / cmCBC encryption of whole blocks of W words: C = E(P xor F), then F := F xor C (cts)
// or F := C. XOR commutes with the byte order, so the chain is kept as words. transform takes
// a BlockWords<W>& and encrypts it in place.
template <std::size_t W, WordOrder Order, class Transform>
inline void ChainEncryptWords(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                              std::uint8_t* feedback, bool cts, Transform&& transform) {
    constexpr std::size_t n = 4 * W;
    BlockWords<W> f = LoadBlockWords<W, Order>(feedback);
    for (std::size_t b = 0; b < blocks; ++b) {
        BlockWords<W> x = LoadBlockWords<W, Order>(source + b * n);
        for (std::size_t i = 0; i < W; ++i) x[i] ^= f[i];
        transform(x);
        StoreBlockWords<W, Order>(dest + b * n, x);
        for (std::size_t i = 0; i < W; ++i) f[i] = cts ? f[i] ^ x[i] : x[i];
    }
    StoreBlockWords<W, Order>(feedback, f);
}

// GCC's block vectorizer packs the W chain words of ChainEncryptWords into one vector register.
// For a transform that takes the words apart at once, that adds a round trip between vector and
// general registers to every block's critical path; such a class chains through this twin,
// which the vectorizer leaves alone.
#if defined(__GNUC__) && !defined(__clang__)
#define LUMVAULT_NO_BLOCK_VECTORIZER __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define LUMVAULT_NO_BLOCK_VECTORIZER
#endif

template <std::size_t W, WordOrder Order, class Transform>
LUMVAULT_NO_BLOCK_VECTORIZER inline void ChainEncryptScalarWords(const std::uint8_t* source,
                                                                 std::uint8_t* dest,
                                                                 std::size_t blocks,
                                                                 std::uint8_t* feedback, bool cts,
                                                                 Transform&& transform) {
    ChainEncryptWords<W, Order>(source, dest, blocks, feedback, cts, transform);
}

// The transform on every block in place, without a call per block.
template <std::size_t W, WordOrder Order, class Transform>
inline void TransformWords(std::uint8_t* data, std::size_t blocks, Transform&& transform) {
    constexpr std::size_t n = 4 * W;
    for (std::size_t b = 0; b < blocks; ++b) {
        BlockWords<W> x = LoadBlockWords<W, Order>(data + b * n);
        transform(x);
        StoreBlockWords<W, Order>(data + b * n, x);
    }
}

// Lanes blocks side by side through lanes(std::array<BlockWords<W>, Lanes>&), so that the
// processor overlaps their rounds, which do not depend on each other; the last blocks, fewer
// than Lanes, go one at a time through single(BlockWords<W>&).
template <std::size_t W, WordOrder Order, std::size_t Lanes, class Multi, class Single>
inline void TransformWordLanes(std::uint8_t* data, std::size_t blocks, Multi&& lanes,
                               Single&& single) {
    constexpr std::size_t n = 4 * W;
    std::size_t b = 0;
    for (; b + Lanes <= blocks; b += Lanes) {
        std::array<BlockWords<W>, Lanes> x;
        for (std::size_t l = 0; l < Lanes; ++l) x[l] = LoadBlockWords<W, Order>(data + (b + l) * n);
        lanes(x);
        for (std::size_t l = 0; l < Lanes; ++l) StoreBlockWords<W, Order>(data + (b + l) * n, x[l]);
    }
    TransformWords<W, Order>(data + b * n, blocks - b, single);
}

}  // namespace lumvault
