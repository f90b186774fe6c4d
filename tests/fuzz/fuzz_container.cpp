// SPDX-License-Identifier: GPL-2.0-or-later
// The container as Reveal meets it: header reading on raw bytes, then a picture whose pixels
// carry the input, searched, and the found container decrypted with every registered cipher
// and every chaining mode value.
//
// Input: mode byte, cipher byte, eight bit-seed bytes, width byte, then the container bytes
// (header first). The magic number is taken from the container itself unless the mode byte's
// top bit asks for a mismatch, so that most inputs reach the decryption.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "container/hidden_file.h"
#include "crypto/bytes.h"
#include "crypto/cipher_registry.h"
#include "tests/fuzz/scratch_file.h"

namespace {

using lumvault::fuzz::Require;

constexpr std::size_t kPreamble = 11;

lumvault::TCipherMode ModeOf(std::uint8_t b) {
    // 0..7 are the modes; 8 and 9 stand for values no mode has.
    const unsigned m = (b & 0x7F) % 10;
    return static_cast<lumvault::TCipherMode>(m < 8 ? m : (m == 8 ? 8 : 255));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumvault::RegisterCatalogue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The header reader on its own, on bytes as they come out of a picture.
    const std::vector<std::uint8_t> raw(data, data + size);
    for (const std::int32_t magic :
         {218893578, raw.size() >= 4 ? static_cast<std::int32_t>(lumvault::LoadLE32(data)) : 0}) {
        if (const auto header = lumvault::ReadHeader(raw, magic)) {
            Require(header->HiddenSize <= raw.size() - 24, "the hidden size fits the bytes");
            // Twelve characters and a zero, or thirteen when a damaged field has no zero.
            Require(header->ShortName.size() <= 13, "the short name fits its field");
        }
    }
    if (size < kPreamble) return 0;

    lumvault::ContainerSettings settings;
    settings.Mode = ModeOf(data[0]);
    const auto& ciphers = lumvault::CipherEntries();
    settings.CipherName = ciphers[data[1] % ciphers.size()].Name;
    std::copy(data + 2, data + 10, settings.Seed.begin());
    const int width = 1 + data[10];
    const std::uint8_t* container = data + kPreamble;
    const std::size_t length = size - kPreamble;
    settings.Magic = length >= 4 ? static_cast<std::int32_t>(lumvault::LoadLE32(container)) : 0;
    if (data[0] & 0x80) settings.Magic ^= 1;

    // A picture with room for the container and a few pixels more, of a fixed grey.
    const int height = static_cast<int>((length + 24 + width - 1) / width);
    const std::ptrdiff_t stride = 3 * width + 1;  // rows that are not packed, as in a QImage
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height, 0x9C);
    const lumvault::PixelRows rows{pixels.data(), stride, width, height};
    const std::int64_t embedded = lumvault::EmbedContainer(rows, container, length, settings.Seed);
    Require(embedded == static_cast<std::int64_t>(length), "every byte finds a pixel");

    const lumvault::ConstPixelRows view{pixels.data(), stride, width, height};
    if (lumvault::IsPermutation(settings.Seed)) {
        const std::vector<std::uint8_t> extracted = lumvault::ExtractContainer(view, settings.Seed);
        Require(std::equal(container, container + length, extracted.begin()),
                "a permutation seed gives the hidden bytes back");
    }
    const auto found = lumvault::FindContainer(view, settings);
    if (!found) return 0;
    // The padded length, or for an old cmECB container without a check in a picture too small
    // for the padding, the hidden size alone (what such writers carried).
    const auto padded =
        static_cast<std::size_t>(lumvault::CarriedLength(found->Header.HiddenSize, settings.Mode));
    const bool unpaddedOldEcb = settings.Mode == lumvault::TCipherMode::cmECB &&
                                found->Header.Check == 0 &&
                                found->Carried.size() == found->Header.HiddenSize;
    Require(found->Carried.size() == padded || unpaddedOldEcb,
            "the carried bytes match the hidden size");

    lumvault::TCipherManager manager;
    const lumvault::DecodedFile decoded =
        lumvault::DecodeContainer(*found, "password", settings, manager);
    Require(decoded.Plain.size() == found->Header.HiddenSize, "the file has its stored size");
    return 0;
}
