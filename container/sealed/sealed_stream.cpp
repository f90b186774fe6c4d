// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_stream.h"

#include <sodium.h>

#include <algorithm>
#include <array>

#include "container/sealed/sealed_sodium.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

static_assert(kSealedStreamHeaderBytes == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(kSealedMessageOverhead == crypto_secretstream_xchacha20poly1305_ABYTES);

constexpr std::size_t kInfoMessageBytes = kSealedInfoBytes + kSealedMessageOverhead;

using StreamState = crypto_secretstream_xchacha20poly1305_state;

// Wipes what it guards when it goes, whichever way the function ends.
template <typename T>
struct WipeOnExit {
    T& target;
    ~WipeOnExit() { sodium_memzero(&target, sizeof(T)); }
};

std::size_t PieceLength(std::uint64_t size, std::uint64_t message) {
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(kSealedChunkBytes, size - message * kSealedChunkBytes));
}

unsigned char PieceTag(std::uint64_t message, std::uint64_t messages) {
    return message + 1 == messages ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                   : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
}

}  // namespace

std::vector<std::uint8_t> SealStream(const SealedInput& input, const SealedKey& encryption,
                                     std::uint8_t version) {
    EnsureSodium();
    const std::uint64_t size = input.Bytes.size();
    std::vector<std::uint8_t> stream(static_cast<std::size_t>(SealedStreamBytes(size)));
    std::uint8_t* out = stream.data();

    StreamState state;
    const WipeOnExit<StreamState> wipeState{state};
    crypto_secretstream_xchacha20poly1305_init_push(&state, out, encryption.data());
    out += kSealedStreamHeaderBytes;

    SealedFileInfo info;
    info.Name = SealedStoredName(input.Name);
    info.Size = size;
    info.ModifiedSeconds = input.ModifiedSeconds;
    info.ModifiedNanoseconds = input.ModifiedNanoseconds;
    std::array<std::uint8_t, kSealedInfoBytes> plainInfo = EncodeSealedInfo(info, version);
    const WipeOnExit<decltype(plainInfo)> wipeInfo{plainInfo};
    crypto_secretstream_xchacha20poly1305_push(&state, out, nullptr, plainInfo.data(),
                                               plainInfo.size(), nullptr, 0,
                                               crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
    out += kInfoMessageBytes;

    const std::uint64_t messages = SealedMessageCount(size);
    for (std::uint64_t m = 0; m < messages; ++m) {
        const std::size_t length = PieceLength(size, m);
        crypto_secretstream_xchacha20poly1305_push(&state, out, nullptr,
                                                   input.Bytes.data() + m * kSealedChunkBytes,
                                                   length, nullptr, 0, PieceTag(m, messages));
        out += length + kSealedMessageOverhead;
    }
    return stream;
}

std::optional<SealedFile> OpenStream(StreamSource& source, const SealedKey& encryption,
                                     std::uint8_t version, std::uint64_t maxSize,
                                     const WorkControl& control) {
    EnsureSodium();
    StreamState state;
    const WipeOnExit<StreamState> wipeState{state};
    std::array<std::uint8_t, kSealedStreamHeaderBytes> header;
    if (!source.Read(header.data(), header.size()) ||
        crypto_secretstream_xchacha20poly1305_init_pull(&state, header.data(), encryption.data()) !=
            0) {
        return std::nullopt;
    }

    std::vector<std::uint8_t> cipher(kSealedChunkBytes + kSealedMessageOverhead);
    std::array<std::uint8_t, kSealedInfoBytes> plainInfo;
    const WipeOnExit<decltype(plainInfo)> wipeInfo{plainInfo};
    unsigned char tag = 0;
    if (!source.Read(cipher.data(), kInfoMessageBytes) ||
        crypto_secretstream_xchacha20poly1305_pull(&state, plainInfo.data(), nullptr, &tag,
                                                   cipher.data(), kInfoMessageBytes, nullptr,
                                                   0) != 0 ||
        tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
        return std::nullopt;
    }
    std::optional<SealedFileInfo> info = DecodeSealedInfo(plainInfo.data(), version);
    // An authentic first message whose size the picture cannot hold is no file either.
    if (!info || info->Size > maxSize || !source.Expect(SealedStreamBytes(info->Size))) {
        return std::nullopt;
    }

    SealedFile found;
    found.Bytes.resize(static_cast<std::size_t>(info->Size));
    const WipedOnExit<std::vector<std::uint8_t>> wipeFound{found.Bytes};
    const std::uint64_t size = info->Size;
    const auto total = static_cast<std::int64_t>(SealedStreamBytes(size));
    std::int64_t done = kSealedStreamHeaderBytes + kInfoMessageBytes;
    const std::uint64_t messages = SealedMessageCount(size);
    for (std::uint64_t m = 0; m < messages; ++m) {
        const std::size_t length = PieceLength(size, m) + kSealedMessageOverhead;
        if (!source.Read(cipher.data(), length) ||
            crypto_secretstream_xchacha20poly1305_pull(
                &state, found.Bytes.data() + m * kSealedChunkBytes, nullptr, &tag, cipher.data(),
                length, nullptr, 0) != 0 ||
            tag != PieceTag(m, messages)) {
            return std::nullopt;
        }
        done += static_cast<std::int64_t>(length);
        control.Report(done, total);
        control.ThrowIfStopped();
    }
    found.Info = std::move(*info);
    SealedFile kept = std::move(found);  // leaves nothing for the guard to wipe
    return kept;
}

}  // namespace lumvault
