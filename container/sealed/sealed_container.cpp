// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_container.h"

#include <sodium.h>

#include <algorithm>

#include "container/sealed/sample_costs.h"
#include "container/sealed/sealed_adaptive.h"
#include "container/sealed/sealed_carrier.h"
#include "container/sealed/sealed_layout.h"
#include "container/sealed/sealed_scattered.h"
#include "container/sealed/sealed_sodium.h"
#include "container/sealed/sealed_stream.h"
#include "crypto/errors.h"

namespace lumvault {
namespace {

// Hides a file in a picture's samples and finds it again from the password alone. Sealing checks
// the room, weighs what each sample's change costs, settles the salt, derives the keys from it and
// then writes the encrypted stream. Opening reads the salt back out of the picture, derives the
// keys again and tries the adaptive version before the scattered one. The capacity functions turn
// samples into stream bytes and those into file bytes, so they must follow every change to the
// stream's framing.
constexpr std::size_t kInfoMessageBytes = kSealedInfoBytes + kSealedMessageOverhead;

ConstPixelRows AsConst(PixelRows picture) {
    return {picture.Data, picture.Stride, picture.Width, picture.Height};
}

void SealAdaptive(PixelRows picture, const SampleLayout& layout, const SampleCosts& costs,
                  const SealedInput& input, const SealedSalt& salt, const SealedKeys& keys,
                  const WorkControl& control) {
    SealAdaptiveCarrier(PixelSamples(picture, layout), costs, input, salt, keys,
                        kSealedAdaptiveVersion, control);
}

}  // namespace

// Rounding up gives 65536 bytes one message and 65537 bytes two; the maximum lifts an empty file's
// 0 to 1.
std::uint64_t SealedMessageCount(std::uint64_t fileSize) {
    return std::max<std::uint64_t>(1, (fileSize + kSealedChunkBytes - 1) / kSealedChunkBytes);
}

// An empty file takes 24 + 294 + 0 + 17 = 335 bytes, the smallest stream there is.
std::uint64_t SealedStreamBytes(std::uint64_t fileSize) {
    return kSealedStreamHeaderBytes + kInfoMessageBytes + fileSize +
           kSealedMessageOverhead * SealedMessageCount(fileSize);
}

// The inverse of SealedStreamBytes, rounded down: the two have to change together, or a file
// judged to fit would need a longer stream than there is room for.
std::int64_t SealedFileForStream(std::uint64_t streamBytes) {
    const std::uint64_t fixed = kSealedStreamHeaderBytes + kInfoMessageBytes;
    if (streamBytes < fixed + kSealedMessageOverhead) return -1;
    // Whole messages first, then what is left after one more message's overhead.
    const std::uint64_t room = streamBytes - fixed;
    const std::uint64_t whole = room / (kSealedChunkBytes + kSealedMessageOverhead);
    const std::uint64_t rest = room % (kSealedChunkBytes + kSealedMessageOverhead);
    // A rest of 17 bytes or fewer cannot carry a file byte in a further message. With 65888 stream
    // bytes the room is 65570, one whole message and 17 over, so the answer stays 65536; one byte
    // more makes it 65537.
    const std::uint64_t tail = rest > kSealedMessageOverhead ? rest - kSealedMessageOverhead : 0;
    return static_cast<std::int64_t>(whole * kSealedChunkBytes + tail);
}

SealedRooms SealedRoomsOf(ConstPixelRows picture) {
    const SampleLayout layout = SampleLayout::Of(picture);
    if (AdaptiveStructuralCapacity(layout.Count()) < 0) return {};
    // The rate field and the salt may fall on changeable samples: count them out.
    const std::uint64_t changeable = CountChangeableSamples(picture, layout);
    const std::uint64_t fixed = kSealedSaltBits + kRateFieldSamples;
    // The subtraction is unsigned, so a picture with fewer changeable samples than the fixed
    // fields is held at 0 instead of wrapping to a huge room. With 800000 free samples the two
    // rates below give 200000 and 400000 stream bits.
    const std::uint64_t free = changeable > fixed ? changeable - fixed : 0;
    return AdaptiveRooms(layout.Count(), free / 4, free / 2);
}

// The salt's 128 samples come off first, then eight samples make a byte: 2808 samples leave 335
// bytes, just enough for an empty file, and 2807 give -1.
std::int64_t SealedScatteredCapacity(int width, int height) {
    const std::uint64_t samples = SampleCount(width, height);
    if (samples <= kSealedSaltBits) return -1;
    return SealedFileForStream((samples - kSealedSaltBits) / 8);
}

void SealFile(PixelRows picture, const SealedInput& input, std::string_view password,
              const WorkControl& control) {
    // Tested against Largest, not Safe, so a file beyond the safe rate is still accepted here;
    // keeping to Safe is up to the caller.
    CheckArgument(SealedFits(input.Bytes.size(), SealedRoomsOf(AsConst(picture))),
                  "the file does not fit into the picture");
    const SampleLayout layout = SampleLayout::Of(AsConst(picture));
    // The costs are taken while the picture is still untouched, since they describe the content
    // that is to hide the changes.
    const SampleCosts costs(AsConst(picture), layout);
    // The salt has to be settled before the keys, which depend on it; a reader gets to the same
    // keys only through the salt the picture ends up holding.
    const SealedSalt salt = SaltFitting(PixelSamples(picture, layout), costs);
    control.ThrowIfStopped();
    const SealedKeys keys = DeriveSealedKeys(password, salt);
    control.ThrowIfStopped();
    SealAdaptive(picture, layout, costs, input, salt, keys, control);
}

// No salt is chosen and no key derived here: the keys must belong to this very salt, or the
// password will not open the result.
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
    // The sign is tested first because -1 cast to unsigned becomes the largest value, which would
    // let a file of any size pass.
    CheckArgument(capacity >= 0 && input.Bytes.size() <= static_cast<std::uint64_t>(capacity),
                  "the file does not fit into the picture");
    // The colour layout is asked for outright, even for a grey picture, whereas the adaptive
    // version takes the layout the picture itself suggests.
    const SampleLayout layout = SampleLayout::Colour(AsConst(picture));
    SealCarrier(PixelSamples(picture, layout), input, salt, keys, kSealedScatteredVersion,
                [&](const SealedDataPositions& positions, const std::vector<std::uint8_t>& stream,
                    Coins& coins) { WriteScatteredStream(picture, positions, stream, coins); });
    // The control is consulted only here, after the stream has been written, so a stop reported by
    // this call leaves a changed picture.
    control.ThrowIfStopped();
}

bool SealedMayHold(ConstPixelRows picture) {
    return AdaptiveStructuralCapacity(SampleLayout::Of(picture).Count()) >= 0 ||
           SealedScatteredCapacity(picture.Width, picture.Height) >= 0;
}

SealedSalt ReadSealedSalt(ConstPixelRows picture) {
    const SampleLayout layout = SampleLayout::Of(picture);
    return ReadCarrierSalt(PixelSamples(picture, layout));
}

std::optional<SealedFile> OpenSealedFile(ConstPixelRows picture, std::string_view password,
                                         const WorkControl& control) {
    // Comes before the salt is read and the costly derivation, so a tiny picture is answered at
    // once.
    if (!SealedMayHold(picture)) return std::nullopt;
    control.ThrowIfStopped();
    const SealedKeys keys = DeriveSealedKeys(password, ReadSealedSalt(picture));
    control.ThrowIfStopped();
    return OpenSealedFileWithKeys(picture, keys, control);
}

std::optional<SealedFile> OpenSealedFileWithKeys(ConstPixelRows picture, const SealedKeys& keys,
                                                 const WorkControl& control) {
    const SampleLayout layout = SampleLayout::Of(picture);
    // SealedSaltPositions throws below 128 samples; a caller arriving with ready keys gets the
    // ordinary empty answer instead.
    if (layout.Count() < kSealedSaltBits) return std::nullopt;
    const SealedSaltPositions saltPositions(layout.Count());
    const SealedDataPositions positions(keys.Position, saltPositions);
    // Both versions share the keys and these positions, so falling through to the older one costs
    // no second key derivation.
    if (auto found = OpenAdaptiveCarrier(PixelSamples(picture, layout), positions, keys,
                                         kSealedAdaptiveVersion, control)) {
        return found;
    }
    // A picture of the first version is never grey: its salt alone moved single channels.
    const std::int64_t scattered = SealedScatteredCapacity(picture.Width, picture.Height);
    if (layout.Grey() || scattered < 0) return std::nullopt;
    ScatteredStreamSource source(picture, positions);
    return OpenStream(source, keys.Encryption, kSealedScatteredVersion,
                      static_cast<std::uint64_t>(scattered), control);
}

}  // namespace lumvault
