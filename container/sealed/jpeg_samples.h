// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A JPEG's quantised DCT coefficients as the samples of the sealed container's version 3. Only
// AC coefficients are samples: a DC change shifts a whole block's brightness. Sample s counts
// the components in frame order, each component's blocks row by row, each block's 63 AC
// coefficients in natural (row-major) order: in a component whose samples start at b, sample s
// is coefficient 1 + (s - b) mod 63 of block (s - b) div 63. A coefficient's low bit is that of
// its two's complement value (so -3 holds 1 and -2 holds 0).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "container/sealed/carrier_samples.h"
#include "container/sealed/cost_table.h"

namespace lumvault {

inline constexpr int kAcPerBlock = 63;
// The largest AC magnitude an 8-bit JPEG's Huffman codes reach.
inline constexpr int kLargestAc = 1023;

// One component of a JPEG: its blocks row by row, each block's 64 coefficients in natural
// order, (0, 0) the DC; its quantisation steps in the same order.
struct CoefficientPlane {
    std::span<std::int16_t> Coefficients;
    int WidthInBlocks = 0;
    int HeightInBlocks = 0;
    std::array<std::uint16_t, 64> Quant{};

    std::uint64_t Blocks() const {
        return static_cast<std::uint64_t>(WidthInBlocks) *
               static_cast<std::uint64_t>(HeightInBlocks);
    }
};

class JpegSamples final : public CarrierSamples {
  public:
    // The planes' coefficients must hold 64 per block (std::invalid_argument otherwise).
    explicit JpegSamples(std::span<const CoefficientPlane> planes);

    std::uint64_t Count() const override { return starts_.back(); }
    void Locate(const std::uint64_t* samples, std::size_t n, std::ptrdiff_t* where,
                std::uint8_t* bits) const override;
    // A step of +1 or -1 at random, inward at +-1023.
    void Step(std::ptrdiff_t where, Coins& coins) const override;

  private:
    std::int16_t* At(std::ptrdiff_t where) const;

    std::span<const CoefficientPlane> planes_;
    std::vector<std::uint64_t> starts_;  // each plane's first sample, then the count
};

// UERD costs of every AC coefficient (uerd_costs.h), by sample number. Wet, as there: blocks
// with no energy in their neighbourhood and magnitudes of 1023.
class CoefficientCosts final : public CostTable {
  public:
    explicit CoefficientCosts(std::span<const CoefficientPlane> planes);
};

// The non-zero AC coefficients: the unit the field states JPEG payloads in.
std::uint64_t CountNonZeroAc(std::span<const CoefficientPlane> planes);

}  // namespace lumvault
