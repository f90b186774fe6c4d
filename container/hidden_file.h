// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The hide and reveal work shared by the desktop and command-line programs, without any user
// interface: a file becomes container bytes, and pixels give a file back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "container/bit_carrier.h"
#include "container/content_check.h"
#include "container/hidden_file_header.h"
#include "container/work_control.h"
#include "crypto/cipher_manager.h"

namespace lumvault {

// What hide and reveal take from the settings.
struct ContainerSettings {
    std::string CipherName = "Gost";
    TCipherMode Mode = TCipherMode::cmCTS;
    BitSeed Seed = DefaultBitSeed;
    std::int32_t Magic = 218893578;
};

// How many encrypted bytes a file of fileSize bytes takes in the container. cmECB carries the
// whole padded encryption (a multiple of 4096 bytes) so that its last block can be decrypted;
// every other mode carries exactly fileSize bytes.
std::int64_t CarriedLength(std::int64_t fileSize, TCipherMode mode);
// The container length L: the 24 header bytes and the carried bytes.
inline std::int64_t ContainerLength(std::int64_t fileSize, TCipherMode mode) {
    return kHeaderSize + CarriedLength(fileSize, mode);
}

// The most bytes a file hidden in mode may have in a picture that carries capacity bytes (0
// when none fits): what a reader need never read past.
std::int64_t LargestFittingFile(TCipherMode mode, std::int64_t capacity);

struct PreparedContainer {
    std::vector<std::uint8_t> Bytes;  // header followed by the carried encrypted bytes
    std::string ShortName;            // as stored in the header
};

// Encrypts the file in memory with the manager (the same 4096-byte chunk run as EncryptFile)
// and builds the header, including the 24-bit check of key and content. The file is read
// straight into the container buffer and encrypted there, with the check computed beside the
// cipher (work_beside.h). Throws EFileError for a file that cannot be read and whatever the
// cipher raises. Progress counts bytes encrypted; a stop ends the encryption at its next chunk
// with WorkStopped, and the buffer is wiped. A file of more than maxFileBytes is not read past
// that and throws FileTooLarge.
PreparedContainer PrepareContainer(const std::string& filePath, std::string_view password,
                                   const ContainerSettings& settings, TCipherManager& manager,
                                   const WorkControl& control = {},
                                   std::size_t maxFileBytes = static_cast<std::size_t>(-1));

struct FoundContainer {
    HiddenFileHeader Header;
    std::vector<std::uint8_t> Carried;  // the carried encrypted bytes
};

// Reads every pixel and tests the header; nothing when the picture holds no container. A cmECB
// container without a check in a picture too small for its padded length is read as its writer
// made it: HiddenSize bytes, of which the whole cipher blocks decrypt. Progress counts the rows
// read; a stop ends the walk after a row with WorkStopped.
std::optional<FoundContainer> FindContainer(ConstPixelRows bitmap,
                                            const ContainerSettings& settings,
                                            const WorkControl& control = {});

enum class CheckResult {
    Verified,   // the stored check matches the key and the decrypted bytes
    Mismatch,   // wrong password, cipher or mode
    NotStored,  // a container from a writer that stored no check
};

struct DecodedFile {
    std::vector<std::uint8_t> Plain;
    CheckResult Check = CheckResult::NotStored;
};

// Decrypts the carried bytes in memory with the manager (the DecryptFile chunk run) and tests
// the check. The rvalue form decrypts in the found container's own buffer. Progress counts
// bytes decrypted; a stop ends the run at its next chunk with WorkStopped, and the partly
// decrypted bytes are wiped.
DecodedFile DecodeContainer(FoundContainer&& found, std::string_view password,
                            const ContainerSettings& settings, TCipherManager& manager,
                            const WorkControl& control = {});
DecodedFile DecodeContainer(const FoundContainer& found, std::string_view password,
                            const ContainerSettings& settings, TCipherManager& manager,
                            const WorkControl& control = {});

}  // namespace lumvault
