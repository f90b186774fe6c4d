// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/hidden_file.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>

#include "container/short_name.h"
#include "container/work_beside.h"
#include "crypto/bytes.h"
#include "crypto/hash.h"
#include "crypto/key_setup.h"
#include "platform/byte_stream.h"
#include "platform/safe_file.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

// Hiding and revealing both set up the manager here, so the two directions agree on mode,
// algorithm and password.
void ChooseCipher(TCipherManager& manager, const ContainerSettings& settings,
                  std::string_view password) {
    manager.SetMode(settings.Mode);
    manager.SetAlgorithm(settings.CipherName);
    manager.SetPassword(password);
}

// Overwrites a buffer of plain bytes when a failure or a stop leaves the scope.
struct WipeOnFailure {
    // Held by reference, so the address and size are read when the scope ends, after any resize
    // made in between.
    std::vector<std::uint8_t>& bytes;
    ~WipeOnFailure() {
        // On a normal return no exception is in flight, and the bytes stay intact for the caller.
        if (std::uncaught_exceptions() > 0) SecureZero(bytes.data(), bytes.size());
    }
};

// The chunk run as the control sees it: a stop ends it before its next chunk is read.
class ControlledStream final : public ByteStream {
  public:
    ControlledStream(ByteStream& inner, const WorkControl& control)
        : inner_(inner), control_(control) {}
    std::int64_t Size() const override { return inner_.Size(); }
    std::int64_t Position() const override { return inner_.Position(); }
    void Seek(std::int64_t position) override { inner_.Seek(position); }
    std::int64_t Read(std::uint8_t* buffer, std::int64_t count) override {
        // Tested on reads and not on writes, so a chunk that was already read can still be written
        // back whole.
        control_.ThrowIfStopped();
        return inner_.Read(buffer, count);
    }
    void Write(const std::uint8_t* buffer, std::int64_t count) override {
        inner_.Write(buffer, count);
    }
    void Truncate() override { inner_.Truncate(); }

  private:
    ByteStream& inner_;
    const WorkControl& control_;
};

// The manager's chunk run over stream in place, reporting to the control and stopped by it.
void RunUnderControl(TCipherManager& manager, ByteStream& stream, ProtectionAction action,
                     const WorkControl& control) {
    TProgressEvent progress;
    // Without a target the event stays empty. Stopping works all the same, since it goes through
    // the stream and not through this callback.
    if (control.ProgressTarget()) {
        progress = [&control](TProtection*, std::int64_t current, std::int64_t maximal) {
            control.Report(current, maximal);
        };
    }
    ControlledStream controlled(stream, control);
    if (action == ProtectionAction::ActEncode) {
        manager.EncryptStream(controlled, controlled, progress);
    } else {
        manager.DecryptStream(controlled, controlled, progress);
    }
}

}  // namespace

std::int64_t CarriedLength(std::int64_t fileSize, TCipherMode mode) {
    if (mode != TCipherMode::cmECB) return fileSize;
    const auto chunk = static_cast<std::int64_t>(TProtection::ChunkSize);
    // Rounds up to whole chunks: 5000 gives 9095 / 4096 = 2 chunks, so 8192, while 4096 stays 4096
    // and 0 stays 0.
    return (fileSize + chunk - 1) / chunk * chunk;
}

std::int64_t LargestFittingFile(TCipherMode mode, std::int64_t capacity) {
    const std::int64_t room = capacity - kHeaderSize;
    if (room <= 0) return 0;
    if (mode != TCipherMode::cmECB) return room;
    const auto chunk = static_cast<std::int64_t>(TProtection::ChunkSize);
    // Rounds down, the counterpart of CarriedLength: a capacity of 10000 leaves room for 9976,
    // which is 2 whole chunks or 8192 bytes. One byte more would be carried as 12288 and not fit.
    return room / chunk * chunk;
}

PreparedContainer PrepareContainer(const std::string& filePath, std::string_view password,
                                   const ContainerSettings& settings, TCipherManager& manager,
                                   const WorkControl& control, std::size_t maxFileBytes) {
    const std::size_t padding = settings.Mode == TCipherMode::cmECB ? TProtection::ChunkSize : 0;
    PreparedContainer prepared;
    prepared.Bytes = ReadWholeFile(filePath, kHeaderSize, padding, maxFileBytes);
    std::vector<std::uint8_t>& bytes = prepared.Bytes;
    // Whatever happens next, no plain byte of the file stays behind in memory on failure.
    const WipeOnFailure wipeOnFailure{bytes};

    // Taken before the resize below, while the buffer holds just the header room and the file.
    // This is the true length that the header records.
    const std::size_t plainSize = bytes.size() - kHeaderSize;
    // The header's size field has 32 bits; a longer file would have its length cut by the cast
    // below.
    if (plainSize > std::numeric_limits<std::uint32_t>::max()) {
        throw EFileError("File \"" + filePath + "\" is too large to hide.");
    }
    const auto carried = static_cast<std::size_t>(CarriedLength(plainSize, settings.Mode));
    // In cmECB this adds zero bytes up to the chunk boundary: a 5000-byte file makes a buffer of
    // 24 + 8192 bytes, the last 3192 of them zero. In other modes the size does not change.
    bytes.resize(kHeaderSize + carried);
    ChooseCipher(manager, settings, password);

    HiddenFileHeader header;
    header.HeaderMagic = settings.Magic;
    // Only the last part of the path is used, so no folder name reaches the header.
    header.ShortName = ShortName83(std::filesystem::path(filePath).filename().string());
    header.HiddenSize = static_cast<std::uint32_t>(plainSize);
    {
        auto key = StretchedPasswordDigest(password);
        // The check covers plainSize bytes but the cipher runs over carried bytes, so the padding
        // is encrypted without counting in the check. The side says that the plain bytes are the
        // ones present before the cipher overwrites them.
        CheckBesideCipher check(key, bytes.data() + kHeaderSize, plainSize, carried,
                                CheckBesideCipher::Side::PlainBeforeCipher);
        // Cleared before the long cipher run, so the check must have taken what it needs from the
        // key in its constructor.
        SecureZero(key.data(), key.size());
        RunUnderControl(manager, check.CipherStream(), ProtectionAction::ActEncode, control);
        header.Check = check.Result();
    }
    // Built last, because the check is known only after the run. The cipher worked behind the
    // first 24 bytes, so this copy overwrites nothing it produced.
    const auto headerBytes = BuildHeaderBytes(header);
    std::copy(headerBytes.begin(), headerBytes.end(), bytes.begin());
    // Follows the rule of BuildHeaderBytes: 12 characters are stored, 13 leave the field empty,
    // and the caller is told the same.
    prepared.ShortName = header.ShortName.size() < 13 ? header.ShortName : std::string();
    return prepared;
}

std::optional<FoundContainer> FindContainer(ConstPixelRows bitmap,
                                            const ContainerSettings& settings,
                                            const WorkControl& control) {
    // A negative side counts as 0; cast directly to an unsigned type it would become a huge pixel
    // count.
    const std::size_t pixels = static_cast<std::size_t>(std::max(0, bitmap.Width)) *
                               static_cast<std::size_t>(std::max(0, bitmap.Height));
    if (pixels < kHeaderSize) return std::nullopt;
    std::uint8_t headerBytes[kHeaderSize];
    // The header is read alone and without the control, so a picture with no container costs 24
    // pixels, and progress covers just the walk over the carried bytes.
    ExtractContainerBytes(bitmap, settings.Seed, 0, kHeaderSize, headerBytes);
    // The buffer holds 24 bytes, but the whole pixel count is passed as available, because
    // ReadHeader tests HiddenSize against it.
    auto header = ReadHeader(headerBytes, pixels, settings.Magic);
    if (!header) return std::nullopt;
    auto carried = static_cast<std::size_t>(CarriedLength(header->HiddenSize, settings.Mode));
    // A 100 x 50 picture leaves 4976 bytes after the header; a cmECB file of 4500 bytes would need
    // 8192 and ends up here.
    if (carried > pixels - kHeaderSize) {
        // Writers that stored no check carried only the first HiddenSize bytes of a padded
        // cmECB encryption. Their whole blocks decrypt; the trailing partial block cannot, and
        // goes through the cipher's tail rule like any short tail. A container with a check
        // always carries the padded length, so one that does not fit is no container.
        if (settings.Mode != TCipherMode::cmECB || header->Check != 0) return std::nullopt;
        // This always fits, as ReadHeader has already refused a HiddenSize above pixels - 24.
        carried = header->HiddenSize;
    }
    FoundContainer found;
    found.Header = *header;
    found.Carried.resize(carried);
    ExtractContainerBytes(bitmap, settings.Seed, kHeaderSize, carried, found.Carried.data(),
                          control);
    return found;
}

DecodedFile DecodeContainer(FoundContainer&& found, std::string_view password,
                            const ContainerSettings& settings, TCipherManager& manager,
                            const WorkControl& control) {
    ChooseCipher(manager, settings, password);
    DecodedFile decoded;
    decoded.Plain = std::move(found.Carried);
    std::vector<std::uint8_t>& data = decoded.Plain;
    // Only Carried was moved out, so the header can still be read. The minimum keeps the later
    // steps inside the buffer if a caller passes fewer carried bytes than the header names.
    const std::size_t plainSize = std::min<std::size_t>(found.Header.HiddenSize, data.size());
    if (found.Header.Check == 0) {
        MemoryStream stream(std::move(data));
        // Guards the stream's buffer, since data was just moved into it. Declared after the
        // stream, it is destroyed first, while that buffer still exists.
        const WipeOnFailure wipeOnFailure{stream.Bytes()};
        RunUnderControl(manager, stream, ProtectionAction::ActDecode, control);
        data = std::move(stream.Bytes());
        decoded.Check = CheckResult::NotStored;
    } else {
        const WipeOnFailure wipeOnFailure{data};
        auto key = StretchedPasswordDigest(password);
        // Here the plain bytes exist only behind the cipher, so the check follows the decrypted
        // output and leaves out the padding after plainSize.
        CheckBesideCipher check(key, data.data(), plainSize, data.size(),
                                CheckBesideCipher::Side::PlainAfterCipher);
        SecureZero(key.data(), key.size());
        RunUnderControl(manager, check.CipherStream(), ProtectionAction::ActDecode, control);
        // A mismatch does not throw: the decrypted bytes are returned anyway, and the caller must
        // look at Check before using them.
        decoded.Check =
            check.Result() == found.Header.Check ? CheckResult::Verified : CheckResult::Mismatch;
    }
    // Cuts off the cmECB padding, so 8192 decrypted bytes of a 5000-byte file become 5000 again.
    data.resize(plainSize);
    return decoded;
}

DecodedFile DecodeContainer(const FoundContainer& found, std::string_view password,
                            const ContainerSettings& settings, TCipherManager& manager,
                            const WorkControl& control) {
    // The copy keeps the caller's container usable for another password. Being a temporary, it
    // selects the rvalue form; passing found itself would call this function again without end.
    return DecodeContainer(FoundContainer(found), password, settings, manager, control);
}

}  // namespace lumvault
