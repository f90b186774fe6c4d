// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/tiff/tiff_parts_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "picture/picture_error.h"
#include "platform/file_descriptor.h"

namespace lumvault {
namespace {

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
            value |= std::uint64_t{b[Big ? bytes - 1 - i : i]} << (8 * i);
        }
        return value;
    }
    void Put(std::uint8_t* b, int bytes, std::uint64_t value) const {
        for (int i = 0; i < bytes; ++i) {
            b[Big ? bytes - 1 - i : i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
};

std::uint64_t Largest(int bytes) {
    return bytes >= 8 ? std::numeric_limits<std::uint64_t>::max()
                      : (std::uint64_t{1} << (8 * bytes)) - 1;
}

}  // namespace

// Where the copied directory lies and how its numbers are written.
struct TiffPartsCopy::Layout {
    Order Numbers;
    int CountBytes = 2;
    int ValueBytes = 4;
    std::uint64_t EntryBytes = 12;
    std::uint64_t Entries = 0;
    std::uint64_t FirstEntry = 0;  // in the copy

    std::uint64_t Entry(std::uint64_t e) const { return FirstEntry + e * EntryBytes; }
};

TiffPartsCopy::TiffPartsCopy(TIFF* tif, const QString& path, std::uint64_t maxBytes)
    : path_(path), maxBytes_(maxBytes) {
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0) {
        Unreadable(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    fd_ = file.Get();
    fileSize_ = static_cast<std::uint64_t>(status.st_size);
    Layout layout;
    CopyDirectory(tif, layout);
    CopyPictureParts(tif, layout);
    fd_ = -1;
}

bool TiffPartsCopy::Append(std::uint64_t at, std::uint64_t length, std::uint64_t& placed) {
    if (at > fileSize_ || length > fileSize_ - at) return false;
    if (length > maxBytes_ - std::min(maxBytes_, static_cast<std::uint64_t>(bytes_.size()))) {
        Unreadable(path_, QStringLiteral("its directory points at more data than its picture "
                                         "needs; the file is damaged"));
    }
    placed = bytes_.size();
    bytes_.resize(bytes_.size() + length);
    std::uint8_t* to = bytes_.data() + placed;
    while (length > 0) {
        const ssize_t n = ::pread(fd_, to, length, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Unreadable(path_, QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0) Unreadable(path_, QStringLiteral("the file is truncated"));
        to += n;
        at += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// The header, the first directory (its entry count and entries, the next directory's offset
// set to none) and every value too long for its entry, each entry pointed at its value's new
// place. A value that does not lie in the file is pointed past the copy's end, where libtiff
// finds it missing as it would have in the file.
void TiffPartsCopy::CopyDirectory(TIFF* tif, Layout& layout) {
    const bool bigTiff = TIFFIsBigTIFF(tif) != 0;
    layout.CountBytes = bigTiff ? 8 : 2;
    layout.ValueBytes = bigTiff ? 8 : 4;
    layout.EntryBytes = bigTiff ? 20 : 12;
    const int headerBytes = bigTiff ? 16 : 8;
    std::uint64_t placed = 0;
    if (!Append(0, headerBytes, placed)) Unreadable(path_, QStringLiteral("the file is truncated"));
    const Order order{bytes_[0] == 'M'};
    layout.Numbers = order;

    const std::uint64_t directory = TIFFCurrentDirOffset(tif);
    std::uint64_t counted = 0;
    if (!Append(directory, layout.CountBytes, counted)) {
        Unreadable(path_, QStringLiteral("the file is truncated"));
    }
    layout.Entries = order.Get(bytes_.data() + counted, layout.CountBytes);
    layout.FirstEntry = counted + layout.CountBytes;
    const std::uint64_t entriesAt = directory + layout.CountBytes;
    if (layout.Entries > (fileSize_ - entriesAt) / layout.EntryBytes ||
        !Append(entriesAt, layout.Entries * layout.EntryBytes, placed)) {
        Unreadable(path_, QStringLiteral("the file is truncated"));
    }
    bytes_.resize(bytes_.size() + layout.ValueBytes, 0);  // no next directory
    order.Put(bytes_.data() + (bigTiff ? 8 : 4), layout.ValueBytes, counted);

    for (std::uint64_t e = 0; e < layout.Entries; ++e) {
        const std::uint64_t entry = layout.Entry(e);
        const auto type = static_cast<std::uint16_t>(order.Get(bytes_.data() + entry + 2, 2));
        const std::uint64_t count = order.Get(bytes_.data() + entry + 4, layout.ValueBytes);
        const std::uint64_t unit = TypeBytes(type);
        if (unit == 0 || count <= static_cast<std::uint64_t>(layout.ValueBytes) / unit) continue;
        const std::uint64_t at =
            order.Get(bytes_.data() + entry + 4 + layout.ValueBytes, layout.ValueBytes);
        std::uint64_t value = 0;
        if (count > fileSize_ / unit || !Append(at, count * unit, value)) {
            value = Largest(layout.ValueBytes);
        }
        order.Put(bytes_.data() + entry + 4 + layout.ValueBytes, layout.ValueBytes, value);
    }
}

// Every tile or strip, at most a whole one each (uncompressed ones hold no more), with the
// offsets and byte counts of the directory's tables set to the copies.
void TiffPartsCopy::CopyPictureParts(TIFF* tif, const Layout& layout) {
    const bool tiled = TIFFIsTiled(tif) != 0;
    const std::uint32_t parts = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    const tmsize_t partBytes = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    const std::uint16_t offsetsTag = tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS;
    const std::uint16_t countsTag = tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
    const Order& order = layout.Numbers;

    // Where element i of a table lies in the copy, and how wide it is.
    struct Table {
        std::uint64_t At = 0;
        int Width = 0;
        std::uint64_t Count = 0;
    };
    const auto find = [&](std::uint16_t tag) {
        Table table;
        for (std::uint64_t e = 0; e < layout.Entries; ++e) {
            const std::uint8_t* entry = bytes_.data() + layout.Entry(e);
            if (order.Get(entry, 2) != tag) continue;
            table.Width =
                static_cast<int>(TypeBytes(static_cast<std::uint16_t>(order.Get(entry + 2, 2))));
            table.Count = order.Get(entry + 4, layout.ValueBytes);
            const bool inEntry =
                table.Width != 0 &&
                table.Count <= static_cast<std::uint64_t>(layout.ValueBytes) / table.Width;
            table.At = inEntry ? layout.Entry(e) + 4 + layout.ValueBytes
                               : order.Get(entry + 4 + layout.ValueBytes, layout.ValueBytes);
            if (table.Width == 0 || table.At > bytes_.size() ||
                table.Count > (bytes_.size() - table.At) / table.Width) {
                table.Count = 0;  // the table is not in the file; libtiff says so
            }
            break;
        }
        return table;
    };

    std::vector<std::uint64_t> placedAt(parts);
    std::vector<std::uint64_t> lengths(parts);
    for (std::uint32_t p = 0; p < parts; ++p) {
        lengths[p] =
            std::min<std::uint64_t>(TIFFGetStrileByteCount(tif, p),
                                    partBytes > 0 ? static_cast<std::uint64_t>(partBytes) : 0);
        if (!Append(TIFFGetStrileOffset(tif, p), lengths[p], placedAt[p])) {
            Unreadable(path_, QStringLiteral("the file is truncated"));
        }
    }
    // Found after the copying, which may have moved the copy in memory.
    const Table offsets = find(offsetsTag);
    const Table counts = find(countsTag);
    const auto put = [&](const Table& table, std::uint32_t p, std::uint64_t value) {
        if (p >= table.Count) return;
        if (value > Largest(table.Width)) {
            Unreadable(path_, QStringLiteral("its picture lies beyond what its tables can name"));
        }
        order.Put(bytes_.data() + table.At + std::uint64_t{p} * table.Width, table.Width, value);
    };
    for (std::uint32_t p = 0; p < parts; ++p) {
        put(offsets, p, placedAt[p]);
        put(counts, p, lengths[p]);
    }
}

}  // namespace lumvault
