// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One cipher keyed and ready to run CBC over a buffer in place, whoever implements it: our
// framework or one of the two peer libraries the suite compares against.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace lumvault::bench {

class ChainedCipher {
  public:
    virtual ~ChainedCipher() = default;
    // Continues the chain across calls, as a file run does from chunk to chunk. size is a
    // multiple of the block size.
    virtual void Run(std::uint8_t* data, std::size_t size) = 0;
};

enum class Direction { Encrypt, Decrypt };

// Builds a keyed object for one direction. key is the key to load; the IV is fixed inside.
using CipherFactory =
    std::function<std::unique_ptr<ChainedCipher>(std::span<const std::uint8_t> key, Direction)>;

// The IV every side starts from, so that all three run the same chain.
std::span<const std::uint8_t> FixedIv(std::size_t blockBytes);

}  // namespace lumvault::bench
