// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Version 1 of the sealed container carries stream bit i in the low bit of data position i of a
// colour picture's samples, one bit to a sample. Every version reads it; only the comparison
// with the adaptive version writes it.
#include <cstdint>
#include <span>

#include "container/sealed/sample_steps.h"
#include "container/sealed/sealed_layout.h"
#include "container/sealed/sealed_stream.h"

namespace lumvault {

void WriteScatteredStream(PixelRows picture, const SealedDataPositions& positions,
                          std::span<const std::uint8_t> stream, Coins& coins);

class ScatteredStreamSource final : public StreamSource {
  public:
    ScatteredStreamSource(ConstPixelRows picture, const SealedDataPositions& positions)
        : picture_(picture), positions_(positions) {}
    bool Read(std::uint8_t* bytes, std::size_t count) override;
    bool Expect(std::uint64_t streamBytes) override { return 8 * streamBytes <= positions_.Bits(); }

  private:
    ConstPixelRows picture_;
    const SealedDataPositions& positions_;
    std::uint64_t next_ = 0;  // the next stream bit
};

}  // namespace lumvault
