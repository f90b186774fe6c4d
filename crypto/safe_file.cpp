#include "crypto/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "crypto/byte_stream.h"
#include "crypto/errors.h"
#include "crypto/secure_wipe.h"

namespace lumvault {
namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw EFileError(std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

std::string RandomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    char text[24];
    std::snprintf(text, sizeof text, ".%016llX.tmp",
                  static_cast<unsigned long long>(generator()));
    return text;
}

}  // namespace

void WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        std::string hiddenName = ".";  // appended, not added: GCC 12 warns falsely on "." + string
        hiddenName += target.filename().string();
        hiddenName += RandomSuffix();
        temporary = (folder / hiddenName).string();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) Fail("Cannot create file", path, errno);
    }
    if (fd < 0) Fail("Cannot create file", path, EEXIST);

    int error = 0;
    std::size_t done = 0;
    while (done < size && error == 0) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0) {
            if (errno != EINTR) error = errno;
        } else if (put == 0) {
            error = ENOSPC;
        } else {
            done += static_cast<std::size_t>(put);
        }
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail("Cannot write file", path, error);
    }
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t before,
                                        std::size_t spare) {
    FileStream file(path, FileStream::OpenMode::ReadShared);
    // Read to the end rather than to the size the file had when opened: pipes, FIFOs and
    // /dev/stdin report a size of 0, and a password given through one must not read as empty.
    // The size given is read straight into place; whatever follows it arrives through a small
    // probe buffer, so a regular file costs one allocation and no copy.
    const auto stated = static_cast<std::size_t>(std::max<std::int64_t>(file.Size(), 0));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(before + stated + spare);
    bytes.resize(before + stated);
    std::size_t used = before;
    while (used < bytes.size()) {
        const std::int64_t got =
            file.Read(bytes.data() + used, static_cast<std::int64_t>(bytes.size() - used));
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    if (used == before + stated) {
        std::uint8_t probe[65536];
        for (;;) {
            const std::int64_t got = file.Read(probe, sizeof probe);
            if (got == 0) break;
            bytes.insert(bytes.end(), probe, probe + got);
        }
        SecureZero(probe, sizeof probe);
    }
    return bytes;
}

}  // namespace lumvault
