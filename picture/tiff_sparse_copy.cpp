// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/tiff_sparse_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "picture/picture_error.h"
#include "platform/file_descriptor.h"

namespace lumvault {
namespace {

// Rebuilds, in a private anonymous mapping as long as the file, just the byte ranges that decoding
// the current directory needs. The constructor opens the path a second time, copies the header and
// the directory, walks the raw entries to find values stored outside them, and last asks libtiff
// where each strip or tile lies. Every range goes through Copy, which clips it to the file's
// length and charges it to one budget. The order matters: byte order, entry count and value
// offsets are read from bytes copied just before.
[[noreturn]] void Unreadable(const QString& path, const QString& why) {
    throw PictureError(QStringLiteral("Unable to read TIFF picture '%1': %2").arg(path, why));
}

// Bytes of one value of each TIFF field type (TIFF 6.0 and BigTIFF); 0 for unknown types,
// which libtiff skips.
std::uint64_t TypeBytes(std::uint16_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
        case 16:
        case 17:
        case 18:
            return 8;
        default:
            return 0;
    }
}

// Numbers as the file stores them.
struct Order {
    bool Big = false;
    std::uint64_t Get(const std::uint8_t* b, int bytes) const {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Byte i of the result has weight 256^i and is taken from the far end when Big: the
            // bytes 01 02 give 258 when Big and 513 otherwise.
            value |= std::uint64_t{b[Big ? bytes - 1 - i : i]} << (8 * i);
        }
        return value;
    }
};

}  // namespace

TiffSparseCopy::TiffSparseCopy(TIFF* tif, const QString& path, std::uint64_t maxBytes)
    : path_(path), maxBytes_(maxBytes) {
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0) {
        Unreadable(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // mmap refuses a length of 0, so an empty file still maps one byte; the destructor must apply
    // the same max when unmapping.
    void* mapped = ::mmap(nullptr, std::max<std::uint64_t>(size, 1), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) Unreadable(path, QStringLiteral("not enough memory"));
    // From here the Mapping member owns the pages, so they are released even when a later step of
    // this constructor throws.
    map_.Data = static_cast<std::uint8_t*>(mapped);
    map_.Size = size;
    std::uint8_t* const data_ = map_.Data;
    const std::uint64_t size_ = size;

    // The header, then the first directory: its entry count, entries and the next offset.
    const bool bigTiff = TIFFIsBigTIFF(tif) != 0;
    Copy(file.Get(), 0, bigTiff ? 16 : 8);
    const Order order{size_ >= 2 && data_[0] == 'M'};
    const std::uint64_t directory = TIFFCurrentDirOffset(tif);
    const int countBytes = bigTiff ? 8 : 2;
    const std::uint64_t entryBytes = bigTiff ? 20 : 12;
    const int valueBytes = bigTiff ? 8 : 4;
    Copy(file.Get(), directory, countBytes);
    // Copy clips a range at the end of the file without complaint, so a cut-off count has to be
    // caught here.
    if (directory + countBytes > size_) Unreadable(path, QStringLiteral("the file is truncated"));
    const std::uint64_t entries = order.Get(data_ + directory, countBytes);
    if (entries > (size_ - directory) / entryBytes) {
        Unreadable(path, QStringLiteral("the file is truncated"));
    }
    const std::uint64_t first = directory + countBytes;
    Copy(file.Get(), first, entries * entryBytes + valueBytes);
    // Values too long for their entry lie elsewhere.
    for (std::uint64_t e = 0; e < entries; ++e) {
        // An entry is tag (2 bytes), type (2), count, then value or offset (4 bytes each, 8 in
        // BigTIFF).
        const std::uint8_t* entry = data_ + first + e * entryBytes;
        const std::uint64_t type = order.Get(entry + 2, 2);
        const std::uint64_t count = order.Get(entry + 4, valueBytes);
        const std::uint64_t unit = TypeBytes(static_cast<std::uint16_t>(type));
        if (unit == 0 || count > size_ / unit) continue;  // unknown, or cannot lie in the file
        // Shorter values sit in the entry and came with it: in a classic file two 2-byte values
        // stay inline, three (6 bytes) are fetched. The test above bounds the product by the file
        // size, so it cannot overflow.
        if (count * unit > static_cast<std::uint64_t>(valueBytes)) {
            Copy(file.Get(), order.Get(entry + 4 + valueBytes, valueBytes), count * unit);
        }
    }
    // The pixel data, at most a whole tile or strip each: uncompressed ones hold no more.
    const bool tiled = TIFFIsTiled(tif) != 0;
    const std::uint32_t parts = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    const tmsize_t partBytes = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    for (std::uint32_t p = 0; p < parts; ++p) {
        const std::uint64_t bytes = TIFFGetStrileByteCount(tif, p);
        Copy(file.Get(), TIFFGetStrileOffset(tif, p),
             std::min<std::uint64_t>(bytes,
                                     partBytes > 0 ? static_cast<std::uint64_t>(partBytes) : 0));
    }
}

TiffSparseCopy::Mapping::~Mapping() {
    if (Data != nullptr) ::munmap(Data, std::max<std::uint64_t>(Size, 1));
}

// Brings one range to the same offset in the mapping. In a 1000-byte file, 300 bytes at 900 become
// 100. The budget is charged before reading and counts repeated ranges each time, so many entries
// naming one large block still run into it.
void TiffSparseCopy::Copy(int fd, std::uint64_t at, std::uint64_t length) {
    if (at >= map_.Size) return;  // libtiff finds the file too short and says so
    length = std::min(length, map_.Size - at);
    copied_ += length;
    if (copied_ > maxBytes_) {
        Unreadable(path_, QStringLiteral("its directory points at more data than its picture "
                                         "needs; the file is damaged"));
    }
    while (length > 0) {
        // pread may deliver less than asked, so the loop goes on from where it stopped. As the
        // range was clipped to the size, 0 means the file has shrunk since.
        const ssize_t n = ::pread(fd, map_.Data + at, length, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Unreadable(path_, QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0) Unreadable(path_, QStringLiteral("the file is truncated"));
        at += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
}

}  // namespace lumvault
