// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/byte_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumvault {
namespace {

// Implements reading, writing and cutting for the memory and file streams, each working at its own
// position, which may lie past the end. The file stream hands that position to pread and pwrite
// and moves it only once the whole transfer is done, so an exception leaves it where it was.
// System call failures that are reported become an EFileError built here from the errno value.
[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error) {
    throw EFileError(std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

}  // namespace

std::int64_t MemoryStream::Read(std::uint8_t* buffer, std::int64_t count) {
    const std::int64_t available = Size() - position_;
    // available is negative when the position lies past the end; the outer max turns that, or a
    // negative count, into a read of 0 bytes.
    const std::int64_t got = std::max<std::int64_t>(0, std::min(count, available));
    if (got > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(got));
    position_ += got;
    return got;
}

void MemoryStream::Write(const std::uint8_t* buffer, std::int64_t count) {
    if (count <= 0) return;
    const std::int64_t end = position_ + count;
    // resize fills a gap with zeros: 3 bytes written at position 10 of a 4-byte stream make it 13
    // long, with zeros at 4 to 9.
    if (end > Size()) bytes_.resize(static_cast<std::size_t>(end));
    std::memcpy(bytes_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
}

void MemoryStream::Truncate() {
    // Only ever shortens, whereas ftruncate in the file stream also extends a file to a position
    // past its end.
    if (position_ < Size()) bytes_.resize(static_cast<std::size_t>(position_));
}

FileStream::FileStream(const std::string& path, OpenMode mode) : path_(path) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::ReadShared:
            flags |= O_RDONLY;
            break;
        case OpenMode::ReadWrite:
            flags |= O_RDWR;
            break;
        case OpenMode::Create:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
    }
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) {
        ThrowFileError(mode == OpenMode::Create ? "Cannot create file" : "Cannot open file", path,
                       errno);
    }
    struct stat st {};
    // A directory can be opened read-only, so it is refused here. The destructor does not run when
    // a constructor throws, hence the explicit close.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        ThrowFileError("Cannot open file", path, EISDIR);
    }
}

FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t FileStream::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return st.st_size;
}

std::int64_t FileStream::Read(std::uint8_t* buffer, std::int64_t count) {
    std::int64_t total = 0;
    while (total < count) {
        const auto want = static_cast<std::size_t>(count - total);
        ssize_t got = ::pread(fd_, buffer + total, want, position_ + total);
        // A pipe or FIFO has no positions; it is read in order instead.
        if (got < 0 && errno == ESPIPE) got = ::read(fd_, buffer + total, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("Cannot read file", path_, errno);
        }
        if (got == 0) break;
        total += got;
    }
    position_ += total;
    return total;
}

void FileStream::Write(const std::uint8_t* buffer, std::int64_t count) {
    std::int64_t total = 0;
    while (total < count) {
        const ssize_t put = ::pwrite(fd_, buffer + total, static_cast<std::size_t>(count - total),
                                     position_ + total);
        if (put < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("Cannot write file", path_, errno);
        }
        // Without this, a pwrite that makes no progress would repeat forever.
        if (put == 0) ThrowFileError("Cannot write file", path_, ENOSPC);
        total += put;
    }
    position_ += total;
}

void FileStream::Truncate() {
    if (::ftruncate(fd_, position_) != 0) ThrowFileError("Cannot write file", path_, errno);
}

void FileStream::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before the result is known, so that the destructor cannot close a number that may
    // already belong to another file.
    fd_ = -1;
    if (::close(fd) != 0) ThrowFileError("Cannot write file", path_, errno);
}

}  // namespace lumvault
