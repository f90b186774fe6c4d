// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/byte_stream.h"
#include "platform/file_error.h"
#include "platform/interrupt_cleanup.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw EFileError(std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

std::string RandomDigits() {
    static std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(generator()));
    return text;
}

// ".NAME.<16 hex digits>.tmp" in folder. NAME is cut short (never inside a UTF-8 character)
// where the whole would exceed the file system's name limit, so any name that fits as the
// target also gets a pending name.
std::string PendingName(const std::filesystem::path& folder, const std::string& name) {
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    std::string suffix = ".";  // appended, not added: GCC 12 warns falsely on "." + string
    suffix += RandomDigits();
    suffix += ".tmp";
    const std::size_t overhead = 1 + suffix.size();
    const std::size_t room =
        static_cast<std::size_t>(limit) > overhead ? static_cast<std::size_t>(limit) - overhead : 0;
    std::size_t keep = name.size();
    if (keep > room) {
        keep = room;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    }
    std::string hidden = ".";  // appended, not added: GCC 12 warns falsely on "." + string
    hidden.append(name, 0, keep);
    hidden += suffix;
    return (folder / hidden).string();
}

// Where a write to path lands: path itself, or for a symbolic link (a settings file kept in a
// dotfiles folder, say) the file the chain of links ends at, so the link stays a link. A chain
// longer than the kernel follows is left to fail as the kernel fails it.
std::string FinalTarget(const std::string& path) {
    std::filesystem::path at(path);
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)) || ec) break;
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec) break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at.string();
}

// A regular file keeps its permission bits (set-id bits aside); a new file, or one replacing
// anything else, is the owner's alone: it may hold a restored secret.
mode_t ModeFor(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return status.st_mode & 0777;
    }
    return 0600;
}

// 0, or the errno of the first failure.
int WriteAllAndFlush(int fd, const std::uint8_t* data, std::size_t size, mode_t mode) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0) {
            if (errno != EINTR) return errno;
        } else if (put == 0) {
            return ENOSPC;
        } else {
            done += static_cast<std::size_t>(put);
        }
    }
    if (::fchmod(fd, mode) != 0) return errno;
    if (::fsync(fd) != 0) return errno;
    return 0;
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// An O_TMPFILE file in folder, or -1 where the file system lacks O_TMPFILE or no /proc exists
// to link it through.
int OpenUnnamed(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::access(ProcPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    (void)folder;
    return -1;
#endif
}

[[noreturn]] void FailAppeared(const std::string& path) {
    throw EFileError("\"" + path +
                     "\" appeared while the file was being written; it is not replaced");
}

// Renames from to to only while to is free; 0, or EEXIST when it is taken, or errno.
int RenameKeeping(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link fails the same way on a taken name.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// Gives the complete unnamed file fd the name path; 0 or errno (EEXIST: kept).
int LinkIntoPlace(int fd, const std::string& path, const std::filesystem::path& folder,
                  const std::string& name, Existing existing) {
    const std::string source = ProcPath(fd);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    if (errno != EEXIST || existing == Existing::Keep) return errno;
    // Something is there: a link cannot replace it, a rename can, in one step.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string pending = PendingName(folder, name);
        RemovedOnInterrupt guard(pending);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, pending.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            const int error = errno;
            guard.Disarm();
            if (error == EEXIST) continue;
            return error;
        }
        if (::rename(pending.c_str(), path.c_str()) != 0) {
            const int error = errno;
            ::unlink(pending.c_str());
            return error;
        }
        return 0;
    }
    return EEXIST;
}

void WriteThroughUnnamed(int fd, const std::string& path, const std::uint8_t* data,
                         std::size_t size, mode_t mode, const std::filesystem::path& folder,
                         const std::string& name, Existing existing) {
    int error = WriteAllAndFlush(fd, data, size, mode);
    if (error == 0) error = LinkIntoPlace(fd, path, folder, name, existing);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == EEXIST && existing == Existing::Keep) FailAppeared(path);
    if (error != 0) Fail("Cannot write file", path, error);
}

void WriteThroughNamed(const std::string& path, const std::uint8_t* data, std::size_t size,
                       mode_t mode, const std::filesystem::path& folder, const std::string& name,
                       Existing existing) {
    std::optional<RemovedOnInterrupt> guard;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = PendingName(folder, name);
        guard.emplace(temporary);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            guard->Disarm();
            guard.reset();
            if (error != EEXIST) Fail("Cannot create file", path, error);
        }
    }
    if (fd < 0) Fail("Cannot create file", path, EEXIST);

    int error = WriteAllAndFlush(fd, data, size, mode);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) {
        if (existing == Existing::Keep) {
            error = RenameKeeping(temporary, path);
        } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        if (error == EEXIST && existing == Existing::Keep) FailAppeared(path);
        Fail("Cannot write file", path, error);
    }
}

}  // namespace

void WriteFileReplacing(const std::string& given, const std::uint8_t* data, std::size_t size,
                        PendingFile pending, Existing existing) {
    const std::string path = FinalTarget(given);
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string name = target.filename().string();
    const mode_t mode = ModeFor(path);
    const int fd = pending == PendingFile::Unnamed ? OpenUnnamed(folder) : -1;
    if (fd >= 0) {
        WriteThroughUnnamed(fd, path, data, size, mode, folder, name, existing);
    } else {
        WriteThroughNamed(path, data, size, mode, folder, name, existing);
    }
}

std::string PendingNameBeside(const std::string& path) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    return PendingName(folder, target.filename().string()) + target.extension().string();
}

void MoveIntoPlace(const std::string& from, const std::string& to, Existing existing) {
    if (existing == Existing::Keep) {
        const int error = RenameKeeping(from, to);
        if (error == EEXIST) FailAppeared(to);
        if (error != 0) Fail("Cannot write file", to, error);
        return;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) Fail("Cannot write file", to, errno);
}

FileTooLarge::FileTooLarge(const std::string& path, std::size_t maxBytes)
    : EFileError("File \"" + path + "\" is larger than " + std::to_string(maxBytes) + " bytes."),
      maxBytes_(maxBytes) {}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t before,
                                        std::size_t spare, std::size_t maxBytes) {
    FileStream file(path, FileStream::OpenMode::ReadShared);
    // Read to the end rather than to the size the file had when opened: pipes, FIFOs and
    // /dev/stdin report a size of 0, and a password given through one must not read as empty.
    // The size given is read straight into place; whatever follows it arrives through a small
    // probe buffer, so a regular file costs one allocation and no copy.
    const auto stated = static_cast<std::size_t>(std::max<std::int64_t>(file.Size(), 0));
    if (stated > maxBytes) throw FileTooLarge(path, maxBytes);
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
            if (bytes.size() - before + static_cast<std::size_t>(got) > maxBytes) {
                SecureZero(probe, sizeof probe);
                SecureZero(bytes.data(), bytes.size());
                throw FileTooLarge(path, maxBytes);
            }
            bytes.insert(bytes.end(), probe, probe + got);
        }
        SecureZero(probe, sizeof probe);
    }
    return bytes;
}

}  // namespace lumvault
