// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Version 2 of the sealed container (and version 3, its twin in a JPEG's coefficients) carries
// its stream in the low bits of the carrier's samples at the password-keyed positions through
// syndrome-trellis codes: the stream is the syndrome of those low bits, so the hider may choose
// which samples to change, and chooses the set of least total cost (sample_costs.h). The positions'
// first 512 samples carry the code's width w in 16 parity groups; then the stream is coded in
// segments of at most 2^20 samples, each segment's stream bits the syndrome of w times as many
// samples.
#include <cstdint>
#include <span>
#include <vector>

#include "container/sealed/carrier_samples.h"
#include "container/sealed/cost_table.h"
#include "container/sealed/sealed_layout.h"
#include "container/sealed/sealed_stream.h"
#include "container/work_control.h"

namespace lumvault {

inline constexpr std::uint64_t kRateGroupSamples = 32;
inline constexpr int kRateBits = 16;
inline constexpr std::uint64_t kRateFieldSamples = kRateGroupSamples * kRateBits;
inline constexpr std::uint32_t kMaxCodeWidth = 65535;
inline constexpr std::uint64_t kSegmentSamples = std::uint64_t{1} << 20;

// Stream bits of each segment: as many as keep a segment within 2^20 samples, at least one.
inline std::uint64_t SegmentBits(std::uint32_t width) {
    return width >= kSegmentSamples ? 1 : kSegmentSamples / width;
}

// The code's width for a stream of `bits` among `positions` keyed positions: as wide as the
// samples after the width's own allow, at most 65535; 0 when the stream does not fit at all.
std::uint32_t CodeWidth(std::uint64_t bits, std::uint64_t positions);

// The code's w columns of 7 bits: bits 0 and 6 set, bits 1 to 5 those of byte j of the ChaCha20
// key stream under the key "lumvault sealed trellis columns2" (nonce zero, counter zero).
std::vector<std::uint8_t> TrellisColumnsFor(std::uint32_t width);

// Writes the stream into the carrier. Throws std::runtime_error when the wet samples leave
// the code no answer. The control hears the segments done and may stop between them.
void WriteAdaptiveStream(const CarrierSamples& carrier, const CostTable& costs,
                         const SealedDataPositions& positions, std::span<const std::uint8_t> stream,
                         const WorkControl& control);

// Reads an adaptive stream from the carrier.
class AdaptiveStreamSource final : public StreamSource {
  public:
    AdaptiveStreamSource(const CarrierSamples& carrier, const SealedDataPositions& positions);
    bool Read(std::uint8_t* bytes, std::size_t count) override;
    bool Expect(std::uint64_t streamBytes) override;

  private:
    // Decodes stream bytes [0, bytes) anew into decoded_.
    void Decode(std::uint64_t bytes);

    const CarrierSamples& carrier_;
    const SealedDataPositions& positions_;
    std::uint32_t width_ = 0;
    std::vector<std::uint8_t> columns_;
    std::vector<std::uint8_t> decoded_;
    std::uint64_t next_ = 0;
};

}  // namespace lumvault
