// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The block glue of a cipher whose transforms work on the W 32-bit words of its block: one
// block, several blocks and the cmCTS / cmCBC encryption chain all run the class's two word
// transforms through the loops of block_loops.h, with the transforms inlined.
//
// A class Name derives from TWordCipher<TCipher_Name, W, Order> (with a fourth argument, the
// class to sit under, if it is not TCipher directly), befriends it and declares
//     auto EncryptWords() const;  // a callable on BlockWords<W>&, bound to the loaded key
//     auto DecryptWords() const;
// Its .cpp defines the two, includes word_cipher_impl.h and ends with
//     template class TWordCipher<TCipher_Name, W, Order>;
// so the loops are compiled once, beside the transforms they inline.
//
// Blocks that do not wait for each other (ECB, the decryption of the chained modes, the key
// stream of CFB decryption) can go faster side by side. A class may also declare
//     static constexpr std::size_t Lanes = L;
//     auto EncryptLanes() const;  // a callable on std::array<BlockWords<W>, L>&
//     auto DecryptLanes() const;
// whose rounds interleave L blocks, and
//     std::size_t EncryptWide(std::uint8_t* data, std::size_t blocks) const;
//     std::size_t DecryptWide(std::uint8_t* data, std::size_t blocks) const;
// which transform the leading blocks with vector instructions where the processor has them and
// return how many they did (0 without them). Each gives exactly what the word transforms give.
//
// A class whose chained encryption suffers from the compiler packing the chain words into one
// vector register (see ChainEncryptScalarWords in block_loops.h) declares
//     static constexpr bool ScalarChain = true;
#include <cstddef>
#include <cstdint>

#include "crypto/block_loops.h"
#include "crypto/cipher.h"

namespace lumvault {

template <class Derived, std::size_t W, WordOrder Order, class Base = TCipher>
class TWordCipher : public Base {
  public:
    void EncryptBlock(std::uint8_t* block) override;
    void DecryptBlock(std::uint8_t* block) override;

  protected:
    explicit TWordCipher(const CipherClass& cipherClass) : Base(cipherClass) {}

    void EncryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void DecryptBlocks(std::uint8_t* data, std::size_t blocks) override;
    void EncryptChain(const std::uint8_t* source, std::uint8_t* dest, std::size_t blocks,
                      std::uint8_t* feedback, bool cts) override;

  private:
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace lumvault
