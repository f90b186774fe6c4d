#include "container/hidden_file.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>

#include "container/short_name.h"
#include "crypto/byte_stream.h"
#include "crypto/bytes.h"
#include "crypto/hash.h"
#include "crypto/key_setup.h"
#include "crypto/safe_file.h"
#include "crypto/secure_wipe.h"

namespace lumvault {
namespace {

void ChooseCipher(TCipherManager& manager, const ContainerSettings& settings,
                  std::string_view password) {
    manager.SetMode(settings.Mode);
    manager.SetAlgorithm(settings.CipherName);
    manager.SetPassword(password);
}

}  // namespace

std::int64_t CarriedLength(std::int64_t fileSize, TCipherMode mode) {
    if (mode != TCipherMode::cmECB) return fileSize;
    const auto chunk = static_cast<std::int64_t>(TProtection::ChunkSize);
    return (fileSize + chunk - 1) / chunk * chunk;
}

PreparedContainer PrepareContainer(const std::string& filePath, std::string_view password,
                                   const ContainerSettings& settings, TCipherManager& manager) {
    const std::size_t padding = settings.Mode == TCipherMode::cmECB ? TProtection::ChunkSize : 0;
    PreparedContainer prepared;
    prepared.Bytes = ReadWholeFile(filePath, kHeaderSize, padding);
    std::vector<std::uint8_t>& bytes = prepared.Bytes;
    // Whatever happens next, no plain byte of the file stays behind in memory on failure.
    struct WipeOnFailure {
        std::vector<std::uint8_t>& bytes;
        ~WipeOnFailure() {
            if (std::uncaught_exceptions() > 0) SecureZero(bytes.data(), bytes.size());
        }
    } wipeOnFailure{bytes};

    const std::size_t plainSize = bytes.size() - kHeaderSize;
    if (plainSize > std::numeric_limits<std::uint32_t>::max()) {
        throw EFileError("File \"" + filePath + "\" is too large to hide.");
    }
    const auto carried = static_cast<std::size_t>(CarriedLength(plainSize, settings.Mode));
    bytes.resize(kHeaderSize + carried);
    ChooseCipher(manager, settings, password);

    HiddenFileHeader header;
    header.HeaderMagic = settings.Magic;
    header.ShortName = ShortName83(std::filesystem::path(filePath).filename().string());
    header.HiddenSize = static_cast<std::uint32_t>(plainSize);
    {
        auto key = StretchedPasswordDigest(password);
        CheckBesideCipher check(key, bytes.data() + kHeaderSize, plainSize, carried,
                                CheckBesideCipher::Side::PlainBeforeCipher);
        SecureZero(key.data(), key.size());
        manager.EncryptStream(check.CipherStream(), check.CipherStream());
        header.Check = check.Result();
    }
    const auto headerBytes = BuildHeaderBytes(header);
    std::copy(headerBytes.begin(), headerBytes.end(), bytes.begin());
    prepared.ShortName = header.ShortName.size() < 13 ? header.ShortName : std::string();
    return prepared;
}

std::optional<FoundContainer> FindContainer(ConstPixelRows bitmap, const ContainerSettings& settings,
                                            const RowProgress& progress) {
    const std::size_t pixels = static_cast<std::size_t>(std::max(0, bitmap.Width)) *
                               static_cast<std::size_t>(std::max(0, bitmap.Height));
    if (pixels < kHeaderSize) return std::nullopt;
    std::uint8_t headerBytes[kHeaderSize];
    ExtractContainerBytes(bitmap, settings.Seed, 0, kHeaderSize, headerBytes);
    auto header = ReadHeader(headerBytes, pixels, settings.Magic);
    if (!header) return std::nullopt;
    const auto carried = static_cast<std::size_t>(CarriedLength(header->HiddenSize, settings.Mode));
    if (carried > pixels - kHeaderSize) return std::nullopt;
    FoundContainer found;
    found.Header = *header;
    found.Carried.resize(carried);
    ExtractContainerBytes(bitmap, settings.Seed, kHeaderSize, carried, found.Carried.data(),
                          progress);
    return found;
}

DecodedFile DecodeContainer(FoundContainer&& found, std::string_view password,
                            const ContainerSettings& settings, TCipherManager& manager) {
    ChooseCipher(manager, settings, password);
    DecodedFile decoded;
    decoded.Plain = std::move(found.Carried);
    std::vector<std::uint8_t>& data = decoded.Plain;
    const std::size_t plainSize = std::min<std::size_t>(found.Header.HiddenSize, data.size());
    if (found.Header.Check == 0) {
        MemoryStream stream(std::move(data));
        manager.DecryptStream(stream, stream);
        data = std::move(stream.Bytes());
        decoded.Check = CheckResult::NotStored;
    } else {
        auto key = StretchedPasswordDigest(password);
        CheckBesideCipher check(key, data.data(), plainSize, data.size(),
                                CheckBesideCipher::Side::PlainAfterCipher);
        SecureZero(key.data(), key.size());
        manager.DecryptStream(check.CipherStream(), check.CipherStream());
        decoded.Check = check.Result() == found.Header.Check ? CheckResult::Verified
                                                             : CheckResult::Mismatch;
    }
    data.resize(plainSize);
    return decoded;
}

DecodedFile DecodeContainer(const FoundContainer& found, std::string_view password,
                            const ContainerSettings& settings, TCipherManager& manager) {
    return DecodeContainer(FoundContainer(found), password, settings, manager);
}

}  // namespace lumvault
