// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_container.h"

#include <sodium.h>

#include <algorithm>

#include "container/sealed/sample_costs.h"
#include "container/sealed/sealed_adaptive.h"
#include "container/sealed/sealed_layout.h"
#include "container/sealed/sealed_scattered.h"
#include "container/sealed/sealed_sodium.h"
#include "container/sealed/sealed_stream.h"
#include "crypto/errors.h"

namespace lumvault {
namespace {

constexpr std::size_t kInfoMessageBytes = kSealedInfoBytes + kSealedMessageOverhead;

ConstPixelRows AsConst(PixelRows picture) {
    return {picture.Data, picture.Stride, picture.Width, picture.Height};
}

// Data positions of the adaptive version: every sample but the salt's.
std::uint64_t PositionCount(const SampleLayout& layout) {
    return layout.Count() > kSealedSaltBits ? layout.Count() - kSealedSaltBits : 0;
}

// The largest file the adaptive version's structure allows, whatever the samples hold.
std::int64_t AdaptiveStructuralCapacity(const SampleLayout& layout) {
    const std::uint64_t positions = PositionCount(layout);
    if (positions <= kRateFieldSamples) return -1;
    return SealedFileForStream((positions - kRateFieldSamples) / 8);
}

void WriteSalt(PixelRows picture, const SampleLayout& layout,
               const SealedSaltPositions& saltPositions, const SealedSalt& salt, Coins& coins) {
    for (int j = 0; j < kSealedSaltBits; ++j) {
        const unsigned bit = (salt[static_cast<std::size_t>(j / 8)] >> (j % 8)) & 1u;
        MatchLowBit(picture.Data, layout, layout.Offset(saltPositions[j]), bit, coins);
    }
}

SealedSalt ReadSalt(ConstPixelRows picture, const SampleLayout& layout) {
    const SealedSaltPositions saltPositions(layout.Count());
    SealedSalt salt{};
    for (int j = 0; j < kSealedSaltBits; ++j) {
        const unsigned bit = picture.Data[layout.Offset(saltPositions[j])] & 1u;
        salt[static_cast<std::size_t>(j / 8)] |= static_cast<std::uint8_t>(bit << (j % 8));
    }
    return salt;
}

// A fresh salt, except that a salt sample that must not change gives the bit it holds: the
// salt stays random in the samples that may change (at least 64 of the 128 in any picture that
// has room), and the wet ones keep the cover's value.
SealedSalt SaltFitting(ConstPixelRows picture, const SampleLayout& layout,
                       const SampleCosts& costs) {
    SealedSalt salt = RandomSealedSalt();
    const SealedSalt held = ReadSalt(picture, layout);
    const SealedSaltPositions saltPositions(layout.Count());
    for (int j = 0; j < kSealedSaltBits; ++j) {
        if (!costs.Wet(saltPositions[j])) continue;
        const auto mask = static_cast<std::uint8_t>(1u << (j % 8));
        auto& byte = salt[static_cast<std::size_t>(j / 8)];
        byte = static_cast<std::uint8_t>((byte & ~mask) |
                                         (held[static_cast<std::size_t>(j / 8)] & mask));
    }
    return salt;
}

// Writes the salt, then has carry(positions, stream, coins) put the stream of `version` in.
template <typename Carry>
void SealVersion(PixelRows picture, const SampleLayout& layout, const SealedInput& input,
                 const SealedSalt& salt, const SealedKeys& keys, std::uint8_t version,
                 const Carry& carry) {
    const SealedSaltPositions saltPositions(layout.Count());
    Coins coins;
    WriteSalt(picture, layout, saltPositions, salt, coins);
    const SealedDataPositions positions(keys.Position, saltPositions);
    carry(positions, SealStream(input, keys.Encryption, version), coins);
}

void SealAdaptive(PixelRows picture, const SampleLayout& layout, const SampleCosts& costs,
                  const SealedInput& input, const SealedSalt& salt, const SealedKeys& keys,
                  const WorkControl& control) {
    SealVersion(
        picture, layout, input, salt, keys, kSealedAdaptiveVersion,
        [&](const SealedDataPositions& positions, const std::vector<std::uint8_t>& stream, Coins&) {
            WriteAdaptiveStream(picture, layout, costs, positions, stream, control);
        });
}

}  // namespace

std::uint64_t SealedMessageCount(std::uint64_t fileSize) {
    return std::max<std::uint64_t>(1, (fileSize + kSealedChunkBytes - 1) / kSealedChunkBytes);
}

std::uint64_t SealedStreamBytes(std::uint64_t fileSize) {
    return kSealedStreamHeaderBytes + kInfoMessageBytes + fileSize +
           kSealedMessageOverhead * SealedMessageCount(fileSize);
}

std::int64_t SealedFileForStream(std::uint64_t streamBytes) {
    const std::uint64_t fixed = kSealedStreamHeaderBytes + kInfoMessageBytes;
    if (streamBytes < fixed + kSealedMessageOverhead) return -1;
    // Whole messages first, then what is left after one more message's overhead.
    const std::uint64_t room = streamBytes - fixed;
    const std::uint64_t whole = room / (kSealedChunkBytes + kSealedMessageOverhead);
    const std::uint64_t rest = room % (kSealedChunkBytes + kSealedMessageOverhead);
    const std::uint64_t tail = rest > kSealedMessageOverhead ? rest - kSealedMessageOverhead : 0;
    return static_cast<std::int64_t>(whole * kSealedChunkBytes + tail);
}

SealedRooms SealedRoomsOf(ConstPixelRows picture) {
    const SampleLayout layout = SampleLayout::Of(picture);
    const std::uint64_t positions = PositionCount(layout);
    if (positions <= kRateFieldSamples) return {};
    // The rate field and the salt may fall on changeable samples: count them out.
    const std::uint64_t changeable = CountChangeableSamples(picture, layout);
    const std::uint64_t fixed = kSealedSaltBits + kRateFieldSamples;
    const std::uint64_t free = changeable > fixed ? changeable - fixed : 0;
    const std::uint64_t room = positions - kRateFieldSamples;
    return {SealedFileForStream(std::min(room, free / 4) / 8),
            SealedFileForStream(std::min(room, free / 2) / 8)};
}

std::int64_t SealedScatteredCapacity(int width, int height) {
    const std::uint64_t samples = SampleCount(width, height);
    if (samples <= kSealedSaltBits) return -1;
    return SealedFileForStream((samples - kSealedSaltBits) / 8);
}

void SealFile(PixelRows picture, const SealedInput& input, std::string_view password,
              const WorkControl& control) {
    CheckArgument(SealedFits(input.Bytes.size(), SealedRoomsOf(AsConst(picture))),
                  "the file does not fit into the picture");
    const SampleLayout layout = SampleLayout::Of(AsConst(picture));
    const SampleCosts costs(AsConst(picture), layout);
    const SealedSalt salt = SaltFitting(AsConst(picture), layout, costs);
    control.ThrowIfStopped();
    const SealedKeys keys = DeriveSealedKeys(password, salt);
    control.ThrowIfStopped();
    SealAdaptive(picture, layout, costs, input, salt, keys, control);
}

void SealFileWithKeys(PixelRows picture, const SealedInput& input, const SealedSalt& salt,
                      const SealedKeys& keys, const WorkControl& control) {
    CheckArgument(SealedFits(input.Bytes.size(), SealedRoomsOf(AsConst(picture))),
                  "the file does not fit into the picture");
    const SampleLayout layout = SampleLayout::Of(AsConst(picture));
    SealAdaptive(picture, layout, SampleCosts(AsConst(picture), layout), input, salt, keys,
                 control);
}

void SealScatteredFileWithKeys(PixelRows picture, const SealedInput& input, const SealedSalt& salt,
                               const SealedKeys& keys, const WorkControl& control) {
    const std::int64_t capacity = SealedScatteredCapacity(picture.Width, picture.Height);
    CheckArgument(capacity >= 0 && input.Bytes.size() <= static_cast<std::uint64_t>(capacity),
                  "the file does not fit into the picture");
    SealVersion(picture, SampleLayout::Colour(AsConst(picture)), input, salt, keys,
                kSealedScatteredVersion,
                [&](const SealedDataPositions& positions, const std::vector<std::uint8_t>& stream,
                    Coins& coins) { WriteScatteredStream(picture, positions, stream, coins); });
    control.ThrowIfStopped();
}

bool SealedMayHold(ConstPixelRows picture) {
    return AdaptiveStructuralCapacity(SampleLayout::Of(picture)) >= 0 ||
           SealedScatteredCapacity(picture.Width, picture.Height) >= 0;
}

SealedSalt ReadSealedSalt(ConstPixelRows picture) {
    return ReadSalt(picture, SampleLayout::Of(picture));
}

std::optional<SealedFile> OpenSealedFile(ConstPixelRows picture, std::string_view password,
                                         const WorkControl& control) {
    if (!SealedMayHold(picture)) return std::nullopt;
    control.ThrowIfStopped();
    const SealedKeys keys = DeriveSealedKeys(password, ReadSealedSalt(picture));
    control.ThrowIfStopped();
    return OpenSealedFileWithKeys(picture, keys, control);
}

std::optional<SealedFile> OpenSealedFileWithKeys(ConstPixelRows picture, const SealedKeys& keys,
                                                 const WorkControl& control) {
    const SampleLayout layout = SampleLayout::Of(picture);
    if (layout.Count() < kSealedSaltBits) return std::nullopt;
    const SealedSaltPositions saltPositions(layout.Count());
    const SealedDataPositions positions(keys.Position, saltPositions);
    const std::int64_t adaptive = AdaptiveStructuralCapacity(layout);
    if (adaptive >= 0) {
        AdaptiveStreamSource source(picture, layout, positions);
        if (auto found = OpenStream(source, keys.Encryption, kSealedAdaptiveVersion,
                                    static_cast<std::uint64_t>(adaptive), control)) {
            return found;
        }
    }
    // A picture of the first version is never grey: its salt alone moved single channels.
    const std::int64_t scattered = SealedScatteredCapacity(picture.Width, picture.Height);
    if (layout.Grey() || scattered < 0) return std::nullopt;
    ScatteredStreamSource source(picture, positions);
    return OpenStream(source, keys.Encryption, kSealedScatteredVersion,
                      static_cast<std::uint64_t>(scattered), control);
}

}  // namespace lumvault
