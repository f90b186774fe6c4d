// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/jpeg_samples.h"

#include <stdexcept>

#include "container/adaptive/uerd_costs.h"

namespace lumvault {
namespace {

// A handle is the plane's index above the coefficient's index within the plane.
constexpr int kPlaneShift = 48;

}  // namespace

// The coefficients are not copied: Step changes them through the planes' views, so their memory
// must outlive this object.
JpegSamples::JpegSamples(std::span<const CoefficientPlane> planes) : planes_(planes) {
    starts_.push_back(0);
    for (const CoefficientPlane& plane : planes) {
        // Later index arithmetic relies on 64 coefficients for each block and has no bounds test
        // of its own.
        if (plane.WidthInBlocks < 0 || plane.HeightInBlocks < 0 ||
            plane.Coefficients.size() != plane.Blocks() * 64) {
            throw std::invalid_argument("a component's coefficients do not match its blocks");
        }
        // Each entry is the first sample number of a plane, with the total at the end: planes of
        // 10 and 4 blocks give 0, 630, 882.
        starts_.push_back(starts_.back() + plane.Blocks() * kAcPerBlock);
    }
}

void JpegSamples::Locate(const std::uint64_t* samples, std::size_t n, std::ptrdiff_t* where,
                         std::uint8_t* bits) const {
    // Local copies, as the stores through where could alias the members.
    const std::uint64_t* starts = starts_.data();
    const CoefficientPlane* planes = planes_.data();
    for (std::size_t k = 0; k < n; ++k) {
        // The search below has no end test, so each sample must be less than the last start.
        // Planes without blocks are passed over, their start being equal to the next.
        std::size_t plane = 0;
        while (samples[k] >= starts[plane + 1]) ++plane;
        const std::uint64_t rank = samples[k] - starts[plane];
        // Skips the first coefficient of each block, which carries nothing. Rank 130 is in block 2
        // with remainder 4, so the index is 128 + 1 + 4 = 133.
        const std::uint64_t index = rank / kAcPerBlock * 64 + 1 + rank % kAcPerBlock;
        where[k] = static_cast<std::ptrdiff_t>((std::uint64_t{plane} << kPlaneShift) | index);
        __builtin_prefetch(planes[plane].Coefficients.data() + index);
    }
    // The low bit gives the parity of negative values too: -3 yields 1.
    for (std::size_t k = 0; k < n; ++k) bits[k] = static_cast<std::uint8_t>(*At(where[k]) & 1);
}

std::int16_t* JpegSamples::At(std::ptrdiff_t where) const {
    const auto handle = static_cast<std::uint64_t>(where);
    return planes_[handle >> kPlaneShift].Coefficients.data() +
           (handle & ((std::uint64_t{1} << kPlaneShift) - 1));
}

void JpegSamples::Step(std::ptrdiff_t where, Coins& coins) const {
    std::int16_t& value = *At(where);
    // Either direction flips the low bit. At the limits the step goes inward, and no coin is
    // drawn.
    const int step = value >= kLargestAc ? -1 : value <= -kLargestAc ? 1 : coins.Next() ? 1 : -1;
    value = static_cast<std::int16_t>(value + step);
}

// Costs are looked up by sample number, so planes, blocks and coefficients must be walked in the
// order in which JpegSamples numbers them.
CoefficientCosts::CoefficientCosts(std::span<const CoefficientPlane> planes) {
    std::uint64_t count = 0;
    for (const CoefficientPlane& plane : planes) count += plane.Blocks() * kAcPerBlock;
    costs_.resize(count);
    std::vector<float> planeCosts;
    float* out = costs_.data();
    for (const CoefficientPlane& plane : planes) {
        planeCosts.resize(plane.Coefficients.size());
        UerdCosts(plane.Coefficients, plane.WidthInBlocks, plane.HeightInBlocks, plane.Quant,
                  planeCosts);
        for (std::size_t block = 0; block < plane.Blocks(); ++block) {
            // Starts at 1 to leave out the coefficient that has no sample number.
            for (int k = 1; k < 64; ++k) *out++ = planeCosts[block * 64 + k];
        }
    }
}

std::uint64_t CountNonZeroAc(std::span<const CoefficientPlane> planes) {
    std::uint64_t count = 0;
    for (const CoefficientPlane& plane : planes) {
        for (std::size_t j = 0; j < plane.Coefficients.size(); ++j) {
            // Every 64th entry, starting with the first, is left out even when it is not zero.
            count += (j % 64 != 0 && plane.Coefficients[j] != 0) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace lumvault
