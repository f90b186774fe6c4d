#include "container/hidden_file.h"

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

std::uint32_t CheckFor(std::string_view password, const std::uint8_t* plain, std::size_t size) {
    auto key = StretchedPasswordDigest(password);
    const std::uint32_t check = ContentCheck(key, plain, size);
    SecureZero(key.data(), key.size());
    return check;
}

}  // namespace

std::int64_t CarriedLength(std::int64_t fileSize, TCipherMode mode) {
    if (mode != TCipherMode::cmECB) return fileSize;
    const auto chunk = static_cast<std::int64_t>(TProtection::ChunkSize);
    return (fileSize + chunk - 1) / chunk * chunk;
}

std::uint32_t ContentCheck(const std::array<std::uint8_t, 32>& stretchedKey,
                           const std::uint8_t* plain, std::size_t size) {
    THash_RipeMD256 hash;
    hash.Start();
    hash.Absorb(stretchedKey.data(), static_cast<std::int64_t>(stretchedKey.size()));
    hash.Absorb(plain, static_cast<std::int64_t>(size));
    hash.Finish();
    const std::uint8_t* d = hash.DigestBytes();
    const std::uint32_t check = d[0] | (d[1] << 8) | (d[2] << 16);
    return check == 0 ? 1 : check;
}

PreparedContainer PrepareContainer(const std::string& filePath, std::string_view password,
                                   const ContainerSettings& settings, TCipherManager& manager) {
    std::vector<std::uint8_t> plain = ReadWholeFile(filePath);
    if (plain.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw EFileError("File \"" + filePath + "\" is too large to hide.");
    }
    ChooseCipher(manager, settings, password);
    MemoryStream source(plain);
    MemoryStream encrypted;
    manager.EncryptStream(source, encrypted);

    HiddenFileHeader header;
    header.HeaderMagic = settings.Magic;
    header.ShortName = ShortName83(std::filesystem::path(filePath).filename().string());
    header.HiddenSize = static_cast<std::uint32_t>(plain.size());
    header.Check = CheckFor(password, plain.data(), plain.size());
    SecureZero(source.Bytes().data(), source.Bytes().size());

    const auto headerBytes = BuildHeaderBytes(header);
    const auto carried = static_cast<std::size_t>(CarriedLength(plain.size(), settings.Mode));
    PreparedContainer prepared;
    prepared.ShortName = header.ShortName.size() < 13 ? header.ShortName : std::string();
    prepared.Bytes.reserve(headerBytes.size() + carried);
    prepared.Bytes.assign(headerBytes.begin(), headerBytes.end());
    const auto& body = encrypted.Bytes();
    prepared.Bytes.insert(prepared.Bytes.end(), body.begin(),
                          body.begin() + static_cast<std::ptrdiff_t>(std::min(carried, body.size())));
    return prepared;
}

std::optional<FoundContainer> FindContainer(ConstPixelRows bitmap, const ContainerSettings& settings,
                                            const RowProgress& progress) {
    const std::vector<std::uint8_t> extracted = ExtractContainer(bitmap, settings.Seed, progress);
    auto header = ReadHeader(extracted, settings.Magic);
    if (!header) return std::nullopt;
    const auto carried = static_cast<std::size_t>(CarriedLength(header->HiddenSize, settings.Mode));
    if (carried > extracted.size() - kHeaderSize) return std::nullopt;
    FoundContainer found;
    found.Header = *header;
    found.Carried.assign(extracted.begin() + kHeaderSize,
                         extracted.begin() + kHeaderSize + static_cast<std::ptrdiff_t>(carried));
    return found;
}

DecodedFile DecodeContainer(const FoundContainer& found, std::string_view password,
                            const ContainerSettings& settings, TCipherManager& manager) {
    ChooseCipher(manager, settings, password);
    MemoryStream data(found.Carried);
    manager.DecryptStream(data, data);
    DecodedFile decoded;
    decoded.Plain = std::move(data.Bytes());
    decoded.Plain.resize(found.Header.HiddenSize);
    if (found.Header.Check == 0) {
        decoded.Check = CheckResult::NotStored;
    } else {
        const std::uint32_t check = CheckFor(password, decoded.Plain.data(), decoded.Plain.size());
        decoded.Check = check == found.Header.Check ? CheckResult::Verified : CheckResult::Mismatch;
    }
    return decoded;
}

}  // namespace lumvault
