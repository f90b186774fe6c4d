// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_scattered.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

namespace lumvault {
namespace {

// The picture offsets of the carried bits from a given bit on, a batch at a time: each is
// computed and its cache line requested at once, so that the picture's memory is on its way
// while the next positions are computed, rather than waited for one bit after the other.
class OffsetBatch {
  public:
    static constexpr std::size_t kBytes = 256;

    OffsetBatch(const std::uint8_t* data, const SampleLayout& layout,
                const SealedDataPositions& positions, std::uint64_t firstBit)
        : data_(data), layout_(layout), positions_(positions), next_(firstBit) {}

    // Offsets of the bits of the next `bytes` (at most kBytes) stream bytes.
    const std::ptrdiff_t* Next(std::size_t bytes) {
        positions_.Samples(next_, 8 * bytes, samples_.data());
        next_ += 8 * bytes;
        for (std::size_t i = 0; i < 8 * bytes; ++i) {
            offsets_[i] = layout_.Offset(samples_[i]);
            __builtin_prefetch(data_ + offsets_[i]);
        }
        return offsets_.data();
    }

  private:
    const std::uint8_t* data_;
    const SampleLayout& layout_;
    const SealedDataPositions& positions_;
    std::uint64_t next_;
    std::array<std::uint64_t, 8 * kBytes> samples_{};
    std::array<std::ptrdiff_t, 8 * kBytes> offsets_{};
};

void WriteBits(PixelRows picture, const SealedDataPositions& positions, std::uint64_t firstBit,
               const std::uint8_t* bytes, std::size_t count, Coins& coins) {
    const SampleLayout layout =
        SampleLayout::Colour({picture.Data, picture.Stride, picture.Width, picture.Height});
    OffsetBatch batch(picture.Data, layout, positions, firstBit);
    while (count > 0) {
        const std::size_t now = std::min(count, OffsetBatch::kBytes);
        const std::ptrdiff_t* offset = batch.Next(now);
        for (std::size_t k = 0; k < now; ++k) {
            for (unsigned t = 0; t < 8; ++t) {
                MatchLowBit(picture.Data, layout, *offset++, (bytes[k] >> t) & 1u, coins);
            }
        }
        bytes += now;
        count -= now;
    }
}

void ReadBits(ConstPixelRows picture, const SealedDataPositions& positions, std::uint64_t firstBit,
              std::uint8_t* bytes, std::size_t count) {
    const SampleLayout layout = SampleLayout::Colour(picture);
    OffsetBatch batch(picture.Data, layout, positions, firstBit);
    while (count > 0) {
        const std::size_t now = std::min(count, OffsetBatch::kBytes);
        const std::ptrdiff_t* offset = batch.Next(now);
        for (std::size_t k = 0; k < now; ++k) {
            unsigned byte = 0;
            for (unsigned t = 0; t < 8; ++t) byte |= (picture.Data[*offset++] & 1u) << t;
            bytes[k] = static_cast<std::uint8_t>(byte);
        }
        bytes += now;
        count -= now;
    }
}

// Runs work(first, count) over 0..total-1, the upper half on a second thread when there is
// enough to share: the bits' samples are all different, so the halves never meet.
template <typename Work>
void InTwoHalves(std::size_t total, const Work& work) {
    constexpr std::size_t kWorthSharing = 4096;
    if (total >= kWorthSharing) {
        const std::size_t half = total / 2;
        std::thread upper;
        try {
            upper = std::thread([&] { work(half, total - half); });
        } catch (const std::system_error&) {
            work(0, total);  // no thread to be had: all on this one
            return;
        }
        work(0, half);
        upper.join();
        return;
    }
    work(0, total);
}

}  // namespace

void WriteScatteredStream(PixelRows picture, const SealedDataPositions& positions,
                          std::span<const std::uint8_t> stream, Coins& coins) {
    Coins upperCoins;
    InTwoHalves(stream.size(), [&](std::size_t first, std::size_t n) {
        WriteBits(picture, positions, 8 * first, stream.data() + first, n,
                  first == 0 ? coins : upperCoins);
    });
}

bool ScatteredStreamSource::Read(std::uint8_t* bytes, std::size_t count) {
    if (next_ + 8 * count > positions_.Bits()) return false;
    InTwoHalves(count, [&](std::size_t first, std::size_t n) {
        ReadBits(picture_, positions_, next_ + 8 * first, bytes + first, n);
    });
    next_ += 8 * count;
    return true;
}

}  // namespace lumvault
