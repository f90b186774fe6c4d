// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_container.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

#include "container/sealed/sealed_layout.h"
#include "container/sealed/sealed_sodium.h"
#include "crypto/errors.h"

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
struct WipeBytesOnExit {
    std::vector<std::uint8_t>& bytes;
    ~WipeBytesOnExit() {
        if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    }
};

// Random coins for LSB matching, drawn from the system's generator a block at a time.
class Coins {
  public:
    bool Next() {
        if (used_ == kBits) {
            randombytes_buf(pool_.data(), pool_.size());
            used_ = 0;
        }
        const bool coin = (pool_[used_ / 8] >> (used_ % 8)) & 1;
        ++used_;
        return coin;
    }

  private:
    static constexpr std::size_t kBits = 8 * 4096;
    std::array<std::uint8_t, 4096> pool_{};
    std::size_t used_ = kBits;
};

// Gives the sample the wanted low bit by moving it one step, never by setting the bit: up or
// down at random, and inward at 0 and 255.
void MatchLowBit(std::uint8_t& sample, unsigned bit, Coins& coins) {
    if ((sample & 1u) == bit) return;
    if (sample == 0) {
        sample = 1;
    } else if (sample == 255) {
        sample = 254;
    } else {
        sample = static_cast<std::uint8_t>(coins.Next() ? sample + 1 : sample - 1);
    }
}

std::uint64_t DataBits(std::uint64_t samples) {
    return samples - kSealedSaltBits;
}

// The picture offsets of the carried bits from a given bit on, a batch at a time: each is
// computed and its cache line requested at once, so that the picture's memory is on its way
// while the next positions are computed, rather than waited for one bit after the other.
class OffsetBatch {
  public:
    static constexpr std::size_t kBytes = 256;

    OffsetBatch(const std::uint8_t* data, std::ptrdiff_t stride, int width,
                const SealedDataPositions& positions, std::uint64_t firstBit)
        : data_(data), address_(stride, width), positions_(positions), next_(firstBit) {}

    // Offsets of the bits of the next `bytes` (at most kBytes) stream bytes.
    const std::ptrdiff_t* Next(std::size_t bytes) {
        for (std::size_t i = 0; i < 8 * bytes; ++i) {
            offsets_[i] = address_(positions_(next_++));
            __builtin_prefetch(data_ + offsets_[i]);
        }
        return offsets_.data();
    }

  private:
    const std::uint8_t* data_;
    SampleAddress address_;
    const SealedDataPositions& positions_;
    std::uint64_t next_;
    std::array<std::ptrdiff_t, 8 * kBytes> offsets_{};
};

void WriteBits(PixelRows picture, const SealedDataPositions& positions, std::uint64_t firstBit,
               const std::uint8_t* bytes, std::size_t count, Coins& coins) {
    OffsetBatch batch(picture.Data, picture.Stride, picture.Width, positions, firstBit);
    while (count > 0) {
        const std::size_t now = std::min(count, OffsetBatch::kBytes);
        const std::ptrdiff_t* offset = batch.Next(now);
        for (std::size_t k = 0; k < now; ++k) {
            for (unsigned t = 0; t < 8; ++t) {
                MatchLowBit(picture.Data[*offset++], (bytes[k] >> t) & 1u, coins);
            }
        }
        bytes += now;
        count -= now;
    }
}

void ReadBits(ConstPixelRows picture, const SealedDataPositions& positions, std::uint64_t firstBit,
              std::uint8_t* bytes, std::size_t count) {
    OffsetBatch batch(picture.Data, picture.Stride, picture.Width, positions, firstBit);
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

// Writes stream bytes at consecutive carried bits, least significant bit of each byte first.
class StreamWriter {
  public:
    StreamWriter(PixelRows picture, const SealedDataPositions& positions)
        : picture_(picture), positions_(positions) {}

    void Write(const std::uint8_t* bytes, std::size_t count) {
        Coins upperCoins;
        InTwoHalves(count, [&](std::size_t first, std::size_t n) {
            WriteBits(picture_, positions_, next_ + 8 * first, bytes + first, n,
                      first == 0 ? coins_ : upperCoins);
        });
        next_ += 8 * count;
    }
    std::uint64_t BitsDone() const { return next_; }
    Coins& SharedCoins() { return coins_; }

  private:
    PixelRows picture_;
    const SealedDataPositions& positions_;
    std::uint64_t next_ = 0;
    Coins coins_;
};

class StreamReader {
  public:
    StreamReader(ConstPixelRows picture, const SealedDataPositions& positions)
        : picture_(picture), positions_(positions) {}

    void Read(std::uint8_t* bytes, std::size_t count) {
        InTwoHalves(count, [&](std::size_t first, std::size_t n) {
            ReadBits(picture_, positions_, next_ + 8 * first, bytes + first, n);
        });
        next_ += 8 * count;
    }
    std::uint64_t BitsDone() const { return next_; }

  private:
    ConstPixelRows picture_;
    const SealedDataPositions& positions_;
    std::uint64_t next_ = 0;
};

}  // namespace

std::uint64_t SealedMessageCount(std::uint64_t fileSize) {
    return std::max<std::uint64_t>(1, (fileSize + kSealedChunkBytes - 1) / kSealedChunkBytes);
}

std::uint64_t SealedStreamBytes(std::uint64_t fileSize) {
    return kSealedStreamHeaderBytes + kInfoMessageBytes + fileSize +
           kSealedMessageOverhead * SealedMessageCount(fileSize);
}

std::int64_t SealedCapacity(int width, int height) {
    const std::uint64_t samples = SampleCount(width, height);
    if (samples <= kSealedSaltBits) return -1;
    const std::uint64_t streamBytes = DataBits(samples) / 8;
    const std::uint64_t fixed = kSealedStreamHeaderBytes + kInfoMessageBytes;
    if (streamBytes < fixed + kSealedMessageOverhead) return -1;
    // Whole messages first, then what is left after one more message's overhead.
    const std::uint64_t room = streamBytes - fixed;
    const std::uint64_t whole = room / (kSealedChunkBytes + kSealedMessageOverhead);
    const std::uint64_t rest = room % (kSealedChunkBytes + kSealedMessageOverhead);
    const std::uint64_t tail = rest > kSealedMessageOverhead ? rest - kSealedMessageOverhead : 0;
    return static_cast<std::int64_t>(whole * kSealedChunkBytes + tail);
}

void SealFile(PixelRows picture, const SealedInput& input, std::string_view password,
              const WorkControl& control) {
    CheckArgument(SealedFits(input.Bytes.size(), picture.Width, picture.Height),
                  "the file does not fit into the picture");
    const SealedSalt salt = RandomSealedSalt();
    control.ThrowIfStopped();
    const SealedKeys keys = DeriveSealedKeys(password, salt);
    control.ThrowIfStopped();
    SealFileWithKeys(picture, input, salt, keys, control);
}

void SealFileWithKeys(PixelRows picture, const SealedInput& input, const SealedSalt& salt,
                      const SealedKeys& keys, const WorkControl& control) {
    EnsureSodium();
    const std::uint64_t size = input.Bytes.size();
    CheckArgument(SealedFits(size, picture.Width, picture.Height),
                  "the file does not fit into the picture");
    const std::uint64_t total = kSealedSaltBits + 8 * SealedStreamBytes(size);

    const SealedSaltPositions saltPositions(SampleCount(picture.Width, picture.Height));
    const SealedDataPositions positions(keys.Position, saltPositions);
    StreamWriter writer(picture, positions);
    for (int j = 0; j < kSealedSaltBits; ++j) {
        const unsigned bit = (salt[static_cast<std::size_t>(j / 8)] >> (j % 8)) & 1u;
        MatchLowBit(*SampleByte(picture, saltPositions[j]), bit, writer.SharedCoins());
    }

    StreamState state;
    const WipeOnExit<StreamState> wipeState{state};
    std::array<std::uint8_t, kSealedStreamHeaderBytes> header;
    crypto_secretstream_xchacha20poly1305_init_push(&state, header.data(), keys.Encryption.data());
    writer.Write(header.data(), header.size());

    SealedFileInfo info;
    info.Name = SealedStoredName(input.Name);
    info.Size = size;
    info.ModifiedSeconds = input.ModifiedSeconds;
    info.ModifiedNanoseconds = input.ModifiedNanoseconds;
    std::array<std::uint8_t, kSealedInfoBytes> plainInfo = EncodeSealedInfo(info);
    const WipeOnExit<decltype(plainInfo)> wipeInfo{plainInfo};
    std::vector<std::uint8_t> cipher(kSealedChunkBytes + kSealedMessageOverhead);
    const WipeBytesOnExit wipeCipher{cipher};
    crypto_secretstream_xchacha20poly1305_push(&state, cipher.data(), nullptr, plainInfo.data(),
                                               plainInfo.size(), nullptr, 0,
                                               crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
    writer.Write(cipher.data(), kInfoMessageBytes);

    const std::uint64_t messages = SealedMessageCount(size);
    for (std::uint64_t m = 0; m < messages; ++m) {
        const std::uint64_t offset = m * kSealedChunkBytes;
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(kSealedChunkBytes, size - offset));
        const unsigned char tag = m + 1 == messages
                                      ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                      : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
        crypto_secretstream_xchacha20poly1305_push(
            &state, cipher.data(), nullptr, input.Bytes.data() + offset, length, nullptr, 0, tag);
        writer.Write(cipher.data(), length + kSealedMessageOverhead);
        control.Report(static_cast<std::int64_t>(kSealedSaltBits + writer.BitsDone()),
                       static_cast<std::int64_t>(total));
        control.ThrowIfStopped();
    }
}

SealedSalt ReadSealedSalt(ConstPixelRows picture) {
    const SealedSaltPositions saltPositions(SampleCount(picture.Width, picture.Height));
    SealedSalt salt{};
    for (int j = 0; j < kSealedSaltBits; ++j) {
        const unsigned bit = SampleValue(picture, saltPositions[j]) & 1u;
        salt[static_cast<std::size_t>(j / 8)] |= static_cast<std::uint8_t>(bit << (j % 8));
    }
    return salt;
}

std::optional<SealedFile> OpenSealedFile(ConstPixelRows picture, std::string_view password,
                                         const WorkControl& control) {
    if (SealedCapacity(picture.Width, picture.Height) < 0) return std::nullopt;
    control.ThrowIfStopped();
    const SealedKeys keys = DeriveSealedKeys(password, ReadSealedSalt(picture));
    control.ThrowIfStopped();
    return OpenSealedFileWithKeys(picture, keys, control);
}

std::optional<SealedFile> OpenSealedFileWithKeys(ConstPixelRows picture, const SealedKeys& keys,
                                                 const WorkControl& control) {
    EnsureSodium();
    const std::int64_t capacity = SealedCapacity(picture.Width, picture.Height);
    if (capacity < 0) return std::nullopt;
    const SealedSaltPositions saltPositions(SampleCount(picture.Width, picture.Height));
    const SealedDataPositions positions(keys.Position, saltPositions);
    StreamReader reader(picture, positions);

    StreamState state;
    const WipeOnExit<StreamState> wipeState{state};
    std::array<std::uint8_t, kSealedStreamHeaderBytes> header;
    reader.Read(header.data(), header.size());
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header.data(),
                                                        keys.Encryption.data()) != 0) {
        return std::nullopt;
    }

    std::vector<std::uint8_t> cipher(kSealedChunkBytes + kSealedMessageOverhead);
    reader.Read(cipher.data(), kInfoMessageBytes);
    std::array<std::uint8_t, kSealedInfoBytes> plainInfo;
    const WipeOnExit<decltype(plainInfo)> wipeInfo{plainInfo};
    unsigned char tag = 0;
    if (crypto_secretstream_xchacha20poly1305_pull(&state, plainInfo.data(), nullptr, &tag,
                                                   cipher.data(), kInfoMessageBytes, nullptr,
                                                   0) != 0 ||
        tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
        return std::nullopt;
    }
    std::optional<SealedFileInfo> info = DecodeSealedInfo(plainInfo.data());
    // An authentic first message whose size the picture cannot hold is no file either.
    if (!info || info->Size > static_cast<std::uint64_t>(capacity)) return std::nullopt;

    SealedFile found;
    found.Bytes.resize(static_cast<std::size_t>(info->Size));
    const std::uint64_t size = info->Size;
    const std::uint64_t total = kSealedSaltBits + 8 * SealedStreamBytes(size);
    const std::uint64_t messages = SealedMessageCount(size);
    for (std::uint64_t m = 0; m < messages; ++m) {
        const std::uint64_t offset = m * kSealedChunkBytes;
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(kSealedChunkBytes, size - offset));
        reader.Read(cipher.data(), length + kSealedMessageOverhead);
        const unsigned char wanted = m + 1 == messages
                                         ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                         : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
        if (crypto_secretstream_xchacha20poly1305_pull(
                &state, found.Bytes.data() + offset, nullptr, &tag, cipher.data(),
                length + kSealedMessageOverhead, nullptr, 0) != 0 ||
            tag != wanted) {
            sodium_memzero(found.Bytes.data(), found.Bytes.size());
            return std::nullopt;
        }
        control.Report(static_cast<std::int64_t>(kSealedSaltBits + reader.BitsDone()),
                       static_cast<std::int64_t>(total));
        if (control.StopRequested()) {
            sodium_memzero(found.Bytes.data(), found.Bytes.size());
            throw WorkStopped();
        }
    }
    found.Info = std::move(*info);
    return found;
}

}  // namespace lumvault
