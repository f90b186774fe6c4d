// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The members of TWordCipher, for the .cpp of a class built on it, which instantiates them
// once its word transforms are defined (see word_cipher.h).
#include "crypto/block_loops.h"
#include "crypto/word_cipher.h"

namespace lumvault {

template <class Derived, std::size_t W, WordOrder Order, class Base>
void TWordCipher<Derived, W, Order, Base>::EncryptBlock(std::uint8_t* block) {
    TransformWords<W, Order>(block, 1, Self().EncryptWords());
}

template <class Derived, std::size_t W, WordOrder Order, class Base>
void TWordCipher<Derived, W, Order, Base>::DecryptBlock(std::uint8_t* block) {
    TransformWords<W, Order>(block, 1, Self().DecryptWords());
}

// Independent blocks go through the class's vector code first where it has some, then through
// its interleaved lanes where it has them, then one at a time.
template <class Derived, std::size_t W, WordOrder Order, class Base>
void TWordCipher<Derived, W, Order, Base>::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    const Derived& self = Self();
    if constexpr (requires { self.EncryptWide(data, blocks); }) {
        const std::size_t done = self.EncryptWide(data, blocks);
        data += 4 * W * done;
        blocks -= done;
    }
    if constexpr (requires { self.EncryptLanes(); }) {
        TransformWordLanes<W, Order, Derived::Lanes>(data, blocks, self.EncryptLanes(),
                                                     self.EncryptWords());
    } else {
        TransformWords<W, Order>(data, blocks, self.EncryptWords());
    }
}

template <class Derived, std::size_t W, WordOrder Order, class Base>
void TWordCipher<Derived, W, Order, Base>::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    const Derived& self = Self();
    if constexpr (requires { self.DecryptWide(data, blocks); }) {
        const std::size_t done = self.DecryptWide(data, blocks);
        data += 4 * W * done;
        blocks -= done;
    }
    if constexpr (requires { self.DecryptLanes(); }) {
        TransformWordLanes<W, Order, Derived::Lanes>(data, blocks, self.DecryptLanes(),
                                                     self.DecryptWords());
    } else {
        TransformWords<W, Order>(data, blocks, self.DecryptWords());
    }
}

template <class Derived, std::size_t W, WordOrder Order, class Base>
void TWordCipher<Derived, W, Order, Base>::EncryptChain(const std::uint8_t* source,
                                                        std::uint8_t* dest, std::size_t blocks,
                                                        std::uint8_t* feedback, bool cts) {
    if constexpr (requires { requires Derived::ScalarChain; }) {
        ChainEncryptScalarWords<W, Order>(source, dest, blocks, feedback, cts,
                                          Self().EncryptWords());
    } else {
        ChainEncryptWords<W, Order>(source, dest, blocks, feedback, cts, Self().EncryptWords());
    }
}

}  // namespace lumvault
