// SPDX-License-Identifier: GPL-2.0-or-later
// Block energies in exact integers, their sums over three blocks along each row, then over
// three rows: cost = q / (D + (sum of 8 neighbours) / 4) = 4 q / (3 D + sum of the 3 x 3).
// Mirroring pads by one block only, where it is the edge block itself.
#include "container/adaptive/uerd_costs.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

namespace lumvault {
namespace {

constexpr int kModes = 64;
constexpr int kMaxCodable = 1023;  // the largest AC magnitude an 8-bit JPEG codes
constexpr float kWet = std::numeric_limits<float>::infinity();

// Below 2^37 (63 terms below 2^15 x 2^16), so the sums of nine fit easily.
std::uint64_t BlockEnergy(const std::int16_t* block, const std::uint16_t* quant) {
    std::uint64_t sum = 0;
    for (int i = 1; i < kModes; ++i) {
        sum += static_cast<std::uint64_t>(std::abs(block[i])) * quant[i];
    }
    return sum;
}

void WriteBlockCosts(const std::int16_t* block, const std::uint16_t* quant,
                     std::uint64_t fourTimesDenominator, float* costs) {
    if (fourTimesDenominator == 0) {
        std::fill(costs, costs + kModes, kWet);
        return;
    }
    const double scale = 4.0 / static_cast<double>(fourTimesDenominator);
    costs[0] = kWet;
    for (int i = 1; i < kModes; ++i) {
        costs[i] = std::abs(block[i]) >= kMaxCodable ? kWet : static_cast<float>(quant[i] * scale);
    }
}

}  // namespace

void UerdCosts(std::span<const std::int16_t> coefficients, int widthInBlocks, int heightInBlocks,
               std::span<const std::uint16_t, 64> quant, std::span<float> costs) {
    if (widthInBlocks < 0 || heightInBlocks < 0) {
        throw std::invalid_argument("UERD costs need block counts of 0 or more");
    }
    const std::size_t width = static_cast<std::size_t>(widthInBlocks);
    const std::size_t height = static_cast<std::size_t>(heightInBlocks);
    if (coefficients.size() != width * height * kModes || costs.size() != coefficients.size()) {
        throw std::invalid_argument("UERD costs need 64 coefficients and costs for every block");
    }
    if (std::find(quant.begin(), quant.end(), 0) != quant.end()) {
        throw std::invalid_argument("UERD costs need quantisation steps of 1 or more");
    }
    if (width == 0 || height == 0) return;
    std::vector<std::uint64_t> energy(width * height);
    for (std::size_t b = 0; b < energy.size(); ++b) {
        energy[b] = BlockEnergy(coefficients.data() + b * kModes, quant.data());
    }
    std::vector<std::uint64_t> across(width * height);  // sums of three along the row
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint64_t* row = energy.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            across[y * width + x] =
                row[x == 0 ? 0 : x - 1] + row[x] + row[std::min(x + 1, width - 1)];
        }
    }
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint64_t* above = across.data() + (y == 0 ? 0 : y - 1) * width;
        const std::uint64_t* here = across.data() + y * width;
        const std::uint64_t* below = across.data() + std::min(y + 1, height - 1) * width;
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t b = y * width + x;
            WriteBlockCosts(coefficients.data() + b * kModes, quant.data(),
                            3 * energy[b] + above[x] + here[x] + below[x],
                            costs.data() + b * kModes);
        }
    }
}

}  // namespace lumvault
