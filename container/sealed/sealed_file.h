// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A file on disk as the sealed container takes it (bare name, modification time, bytes), and
// the modification time given back to a restored file.
#include <cstdint>
#include <string>
#include <vector>

#include "container/sealed/sealed_container.h"

namespace lumvault {

struct SealedSource {
    std::string Name;  // the bare file name, without any folder
    std::int64_t ModifiedSeconds = 0;
    std::uint32_t ModifiedNanoseconds = 0;
    std::vector<std::uint8_t> Bytes;

    SealedInput Input() const {
        return SealedInput{Name, ModifiedSeconds, ModifiedNanoseconds, Bytes};
    }
};

// Reads the file whole; EFileError names it when it cannot be read. A file of more than
// maxBytes throws FileTooLarge once maxBytes + 1 bytes have been read, so a file that cannot fit
// costs no more memory than one that can.
SealedSource ReadSealedSource(const std::string& path,
                              std::size_t maxBytes = static_cast<std::size_t>(-1));

// Sets the file's modification time (its access time too, to the same moment); EFileError names
// the file when the system refuses.
void SetModifiedTime(const std::string& path, std::int64_t seconds, std::uint32_t nanoseconds);

}  // namespace lumvault
