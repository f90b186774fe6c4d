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

template <class Derived, std::size_t W, WordOrder Order, class Base>
void TWordCipher<Derived, W, Order, Base>::EncryptBlocks(std::uint8_t* data, std::size_t blocks) {
    TransformWords<W, Order>(data, blocks, Self().EncryptWords());
}

template <class Derived, std::size_t W, WordOrder Order, class Base>
void TWordCipher<Derived, W, Order, Base>::DecryptBlocks(std::uint8_t* data, std::size_t blocks) {
    TransformWords<W, Order>(data, blocks, Self().DecryptWords());
}

template <class Derived, std::size_t W, WordOrder Order, class Base>
void TWordCipher<Derived, W, Order, Base>::EncryptChain(const std::uint8_t* source,
                                                        std::uint8_t* dest, std::size_t blocks,
                                                        std::uint8_t* feedback, bool cts) {
    ChainEncryptWords<W, Order>(source, dest, blocks, feedback, cts, Self().EncryptWords());
}

}  // namespace lumvault
