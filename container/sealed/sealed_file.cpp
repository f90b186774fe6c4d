// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "crypto/errors.h"
#include "platform/safe_file.h"

namespace lumvault {

// Carries a file's bytes, bare name and modification time from disk into a form the container can
// seal, and puts the time back on a restored file. Failing system calls become EFileError with the
// path and the system's reason.
SealedSource ReadSealedSource(const std::string& path, std::size_t maxBytes) {
    SealedSource source;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw EFileError("Cannot open file \"" + path + "\": " + std::strerror(errno));
    }
    // The time was taken before the bytes, so a write in between leaves the older time with the
    // newer content.
    source.Bytes = ReadWholeFile(path, 0, 0, maxBytes);
    source.Name = std::filesystem::path(path).filename().string();
    source.ModifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    source.ModifiedNanoseconds = static_cast<std::uint32_t>(status.st_mtim.tv_nsec);
    return source;
}

void SetModifiedTime(const std::string& path, std::int64_t seconds, std::uint32_t nanoseconds) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = static_cast<long>(nanoseconds);
    // utimensat takes access time first and modification time second, so both slots must be
    // filled.
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throw EFileError("Cannot set the time of file \"" + path + "\": " + std::strerror(errno));
    }
}

}  // namespace lumvault
