// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_adaptive.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "container/adaptive/syndrome_trellis.h"
#include "container/sealed/sealed_sodium.h"

namespace lumvault {
namespace {

// TrellisColumnsFor fixes bits 0 and 6 of each column and masks the rest with 0x3E, so its columns
// fit this height alone.
static_assert(kTrellisHeight == 7, "the columns are made for seven rows");

// The samples of positions [first, first + count): where they lie in the carrier and their low
// bits, located a batch at a time so their memory is asked for ahead of its use. With costs,
// each sample's cost too.
struct Gathered {
    std::vector<std::ptrdiff_t> Where;
    std::vector<std::uint64_t> Samples;
    std::vector<std::uint8_t> Bits;
    std::vector<float> Costs;
};

void Gather(const CarrierSamples& carrier, const SealedDataPositions& positions,
            std::uint64_t first, std::size_t count, Gathered& out,
            const CostTable* costs = nullptr) {
    out.Where.resize(count);
    out.Samples.resize(count);
    out.Bits.resize(count);
    if (costs != nullptr) out.Costs.resize(count);
    constexpr std::size_t kBatch = 512;
    // Each batch first finds its sample numbers, then asks for the costs' memory, then locates the
    // samples, and reads the costs last, when that memory has had time to arrive. Longer batches
    // would prefetch further ahead of the use.
    for (std::size_t done = 0; done < count; done += kBatch) {
        const std::size_t now = std::min(kBatch, count - done);
        positions.Samples(first + done, now, out.Samples.data() + done);
        if (costs != nullptr) {
            for (std::size_t k = done; k < done + now; ++k) costs->Prefetch(out.Samples[k]);
        }
        carrier.Locate(out.Samples.data() + done, now, out.Where.data() + done,
                       out.Bits.data() + done);
        if (costs == nullptr) continue;
        for (std::size_t k = done; k < done + now; ++k) out.Costs[k] = (*costs)(out.Samples[k]);
    }
}

// What a thread keeps from one segment to the next, so large buffers are had once.
struct SegmentScratch {
    Coins Steps;
    Gathered Samples;
};

std::vector<std::uint8_t> BitsOf(std::span<const std::uint8_t> bytes, std::uint64_t first,
                                 std::size_t count) {
    std::vector<std::uint8_t> bits(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Bits count from the lowest of each byte, the order in which Decode packs them again: bit
        // 10 is bit 2 of byte 1.
        const std::uint64_t bit = first + k;
        bits[k] = (bytes[bit / 8] >> (bit % 8)) & 1u;
    }
    return bits;
}

// Runs work(segment, scratch) for every segment, the upper half on a second thread when there
// are two; the segments' samples are all different, so the threads never meet. The control
// hears the segments done from this thread, and a stop ends both threads between segments.
template <typename Work>
void ForEachSegment(std::uint64_t segments, const WorkControl& control, const Work& work) {
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> stopped{false};
    // Only the calling thread reports, noting in `reported` what it last said.
    auto run = [&](std::uint64_t from, std::uint64_t to, SegmentScratch& scratch,
                   std::uint64_t* reported) {
        // The flag is looked at only before a segment starts, so a segment once begun is finished
        // unless its work throws.
        for (std::uint64_t g = from; g < to && !stopped; ++g) {
            work(g, scratch);
            // The count covers both threads, so the caller's reports include what the upper half
            // has done.
            const std::uint64_t now = ++done;
            if (reported != nullptr && now != *reported) {
                *reported = now;
                control.Report(static_cast<std::int64_t>(now), static_cast<std::int64_t>(segments));
            }
            if (control.StopRequested()) stopped = true;
        }
    };
    // A single segment gives half = 0 and starts no second thread. Of five segments, this thread
    // takes 0 and 1 and the upper one 2 to 4.
    const std::uint64_t half = segments / 2;
    std::exception_ptr upperError;
    std::thread upper;
    if (half > 0) {
        try {
            upper = std::thread([&] {
                SegmentScratch scratch;
                try {
                    run(half, segments, scratch, nullptr);
                } catch (...) {
                    // An exception that left the thread's function would end the process, so it is
                    // kept here and rethrown by the caller after the join.
                    upperError = std::current_exception();
                    stopped = true;
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: this one does all.
        }
    }
    SegmentScratch scratch;
    std::uint64_t reported = 0;
    try {
        // If no thread was started, upper is not joinable and this call covers every segment.
        run(0, upper.joinable() ? half : segments, scratch, &reported);
    } catch (...) {
        // The flag goes up before the join, so the wait lasts no longer than the upper thread's
        // current segment. The join itself cannot be left out: destroying a joinable std::thread
        // ends the process, and the thread still uses this frame's variables.
        stopped = true;
        if (upper.joinable()) upper.join();
        throw;
    }
    if (upper.joinable()) upper.join();
    // Only after the join may upperError be read. A failure in the upper half is thrown ahead of a
    // stop.
    if (upperError) std::rethrow_exception(upperError);
    control.ThrowIfStopped();
    // When the upper thread finishes last, this thread's latest report falls short of the total,
    // so the full count is reported here.
    if (reported != segments) {
        control.Report(static_cast<std::int64_t>(segments), static_cast<std::int64_t>(segments));
    }
}

struct Segment {
    std::uint64_t FirstBit;
    std::size_t Bits;
    std::uint64_t FirstPosition;
};

// A segment's start depends on g and the width alone, so a reader decoding only a prefix finds the
// starts the writer used. With width 3 a segment holds 349525 bits, so segment 1 begins at bit
// 349525 and position 512 + 1048575 = 1049087. The last segment takes the bits that remain.
Segment SegmentAt(std::uint64_t g, std::uint32_t width, std::uint64_t streamBits) {
    const std::uint64_t perSegment = SegmentBits(width);
    const std::uint64_t first = g * perSegment;
    return {first, static_cast<std::size_t>(std::min(perSegment, streamBits - first)),
            kRateFieldSamples + first * width};
}

// Gives each rate group the parity of its width bit by moving its cheapest sample.
void WriteWidth(const CarrierSamples& carrier, const CostTable& costs,
                const SealedDataPositions& positions, std::uint32_t width) {
    Gathered field;
    Gather(carrier, positions, 0, kRateFieldSamples, field);
    Coins coins;
    for (int k = 0; k < kRateBits; ++k) {
        const std::size_t from = k * kRateGroupSamples;
        // Starting from the wanted bit, the XOR over the group ends at 0 when its parity is
        // already right. With a wanted 1 and four odd samples it ends at 1, and a single step,
        // which flips one low bit, puts it right.
        unsigned parity = (width >> k) & 1u;
        for (std::size_t j = from; j < from + kRateGroupSamples; ++j) parity ^= field.Bits[j];
        if (parity == 0) continue;
        std::size_t cheapest = from;
        for (std::size_t j = from; j < from + kRateGroupSamples; ++j) {
            if (costs.LastResort(field.Samples[j]) < costs.LastResort(field.Samples[cheapest])) {
                cheapest = j;
            }
        }
        // If even the cheapest sample is wet by its last-resort cost, no sample of the group may
        // change and the parity cannot be mended.
        if (costs.LastResort(field.Samples[cheapest]) == kWetCost) {
            throw std::runtime_error("the picture has too few samples that can change");
        }
        carrier.Step(field.Where[cheapest], coins);
    }
}

std::uint32_t ReadWidth(const CarrierSamples& carrier, const SealedDataPositions& positions) {
    Gathered field;
    // These are the same first 512 positions, in the same groups, that WriteWidth uses. A width
    // can be read from any carrier, whether or not a stream was written there, so the number alone
    // proves nothing.
    Gather(carrier, positions, 0, kRateFieldSamples, field);
    std::uint32_t width = 0;
    for (int k = 0; k < kRateBits; ++k) {
        unsigned parity = 0;
        for (std::size_t j = 0; j < kRateGroupSamples; ++j) {
            parity ^= field.Bits[k * kRateGroupSamples + j];
        }
        width |= parity << k;
    }
    return width;
}

}  // namespace

std::uint32_t CodeWidth(std::uint64_t bits, std::uint64_t positions) {
    // The first test also keeps the division below from a zero divisor, the second the subtraction
    // from wrapping. With 1000 bits among 10512 positions the width is (10512 - 512) / 1000 = 10;
    // with more bits than remaining samples the division gives 0, which means no fit.
    if (bits == 0 || positions <= kRateFieldSamples) return 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kMaxCodeWidth, (positions - kRateFieldSamples) / bits));
}

std::vector<std::uint8_t> TrellisColumnsFor(std::uint32_t width) {
    static constexpr char kKeyText[] = "lumvault sealed trellis columns2";
    // The cipher's key is 32 bytes: the text without its terminating zero.
    static_assert(sizeof(kKeyText) == 33);
    EnsureSodium();
    std::vector<std::uint8_t> columns(width);
    const std::array<std::uint8_t, crypto_stream_chacha20_ietf_NONCEBYTES> nonce{};
    crypto_stream_chacha20_ietf(columns.data(), columns.size(), nonce.data(),
                                reinterpret_cast<const unsigned char*>(kKeyText));
    // Writer and reader must derive identical columns, so a change to these masks makes existing
    // streams unreadable. A byte 0x00 becomes 0x41 and 0xFF becomes 0x7F.
    for (std::uint8_t& column : columns) column = static_cast<std::uint8_t>(0x41 | (column & 0x3E));
    return columns;
}

void WriteAdaptiveStream(const CarrierSamples& carrier, const CostTable& costs,
                         const SealedDataPositions& positions, std::span<const std::uint8_t> stream,
                         const WorkControl& control) {
    const std::uint64_t streamBits = 8 * static_cast<std::uint64_t>(stream.size());
    const std::uint32_t width = CodeWidth(streamBits, positions.Bits());
    // An empty stream also has width 0 and ends here, before this function has changed a sample.
    if (width == 0) throw std::invalid_argument("the file does not fit into the picture");
    WriteWidth(carrier, costs, positions, width);
    const std::vector<std::uint8_t> columns = TrellisColumnsFor(width);
    const std::uint64_t perSegment = SegmentBits(width);
    // Rounded up, so a partly filled last segment is counted too.
    const std::uint64_t segments = (streamBits + perSegment - 1) / perSegment;
    ForEachSegment(segments, control, [&](std::uint64_t g, SegmentScratch& scratch) {
        const Segment segment = SegmentAt(g, width, streamBits);
        Gathered& cover = scratch.Samples;
        Gather(carrier, positions, segment.FirstPosition, segment.Bits * width, cover, &costs);
        const std::vector<std::uint8_t> message = BitsOf(stream, segment.FirstBit, segment.Bits);
        // The result is the full set of low bits the samples should have, not a list of changes.
        // No sample of this segment moves until an answer is found.
        auto stego = EmbedSyndrome(cover.Bits, cover.Costs, message, columns);
        if (!stego) {
            // Too many clipped samples here for the code: change the fewest of them it must.
            for (std::size_t j = 0; j < cover.Costs.size(); ++j)
                cover.Costs[j] = costs.LastResort(cover.Samples[j]);
            stego = EmbedSyndrome(cover.Bits, cover.Costs, message, columns);
        }
        if (!stego) throw std::runtime_error("the picture has too few samples that can change");
        for (std::size_t j = 0; j < stego->size(); ++j) {
            // Samples whose bit already agrees are left alone; one step flips the low bit of the
            // others. The coins belong to the thread's scratch, since Coins has no locking.
            if ((*stego)[j] != cover.Bits[j]) {
                carrier.Step(cover.Where[j], scratch.Steps);
            }
        }
    });
}

AdaptiveStreamSource::AdaptiveStreamSource(const CarrierSamples& carrier,
                                           const SealedDataPositions& positions)
    : carrier_(carrier), positions_(positions) {
    // With 512 positions or fewer there is no width to read; width_ stays 0 and Expect refuses
    // every request.
    if (positions.Bits() > kRateFieldSamples) width_ = ReadWidth(carrier, positions);
    if (width_ > 0) columns_ = TrellisColumnsFor(width_);
}

bool AdaptiveStreamSource::Read(std::uint8_t* bytes, std::size_t count) {
    // Decoding is asked for only when the buffered bytes run short. On failure next_ stays where
    // it was and nothing is copied.
    if (next_ + count > decoded_.size() && !Expect(next_ + count)) return false;
    std::memcpy(bytes, decoded_.data() + next_, count);
    next_ += count;
    return true;
}

// Decode starts from the first byte each time, so announcing the whole length once saves decoding
// the beginning again for each longer Read. With 10512 positions and width 10 there is room for
// 1000 bits: 125 bytes pass and 126 are refused.
bool AdaptiveStreamSource::Expect(std::uint64_t streamBytes) {
    if (width_ == 0) return false;
    const std::uint64_t room = (positions_.Bits() - kRateFieldSamples) / width_;
    if (8 * streamBytes > room) return false;
    if (streamBytes > decoded_.size()) Decode(streamBytes);
    return true;
}

void AdaptiveStreamSource::Decode(std::uint64_t bytes) {
    const std::uint64_t streamBits = 8 * bytes;
    // One byte per bit, because segments need not end on a byte boundary: packed bits would have
    // both threads writing to the same byte where their halves meet.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(streamBits));
    const std::uint64_t perSegment = SegmentBits(width_);
    const std::uint64_t segments = (streamBits + perSegment - 1) / perSegment;
    ForEachSegment(segments, WorkControl(), [&](std::uint64_t g, SegmentScratch& scratch) {
        const Segment segment = SegmentAt(g, width_, streamBits);
        Gathered& stego = scratch.Samples;
        Gather(carrier_, positions_, segment.FirstPosition, segment.Bits * width_, stego);
        ExtractSyndrome(stego.Bits, columns_,
                        std::span<std::uint8_t>(bits.data() + segment.FirstBit, segment.Bits));
    });
    // The bytes must start at zero, since the loop only ORs bits in.
    decoded_.assign(static_cast<std::size_t>(bytes), 0);
    for (std::uint64_t b = 0; b < streamBits; ++b) {
        decoded_[b / 8] |= static_cast<std::uint8_t>(bits[b] << (b % 8));
    }
}

}  // namespace lumvault
