// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/tiff/tiff_working_rows.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "picture/pixel_rows.h"
#include "picture/working_bitmap.h"
#include "platform/processors.h"

namespace lumvault {
namespace {

// Strips are decoded whole; beyond this size a strip is read row by row instead, so that a
// picture stored in one big strip needs no second copy of itself.
constexpr std::uint64_t kMaxWholeStripBytes = std::uint64_t{8} << 20;

// Below this many bytes of pixels a second thread costs more than it saves.
constexpr std::uint64_t kSplitBytes = std::uint64_t{4} << 20;

using TiffHandle = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

// The second thread's own handle on the very file the first one opened: the same descriptor,
// read with pread at a position of its own, so neither moves the other's place and both read
// what was checked rather than whatever the name now names.
class SharedDescriptor final {
  public:
    explicit SharedDescriptor(int fd) : fd_(fd) {}

    TIFF* Open(const QString& path, const TiffMessages& messages) {
        return TIFFClientOpenExt(QFile::encodeName(path).constData(), "rm", this, Read, Write, Seek,
                                 Close, Size, Map, Unmap, messages.Options());
    }

  private:
    static SharedDescriptor& Self(thandle_t handle) {
        return *static_cast<SharedDescriptor*>(handle);
    }
    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size) {
        SharedDescriptor& self = Self(handle);
        const ssize_t got =
            ::pread(self.fd_, buffer, static_cast<std::size_t>(size), self.position_);
        if (got > 0) self.position_ += got;
        return got;
    }
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
        SharedDescriptor& self = Self(handle);
        const off_t base = whence == SEEK_CUR   ? self.position_
                           : whence == SEEK_END ? static_cast<off_t>(Size(handle))
                                                : 0;
        self.position_ = base + static_cast<off_t>(offset);
        return static_cast<toff_t>(self.position_);
    }
    static int Close(thandle_t) { return 0; }
    // fstat, not lseek: the first handle reads at the descriptor's own offset.
    static toff_t Size(thandle_t handle) {
        struct stat status {};
        if (::fstat(Self(handle).fd_, &status) != 0) return 0;
        return static_cast<toff_t>(status.st_size);
    }
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}

    int fd_;
    off_t position_ = 0;
};

// The strips still to decode, shared by the threads that take them one at a time.
struct Strips {
    PixelRows Rows;
    std::uint32_t RowsPerStrip;
    tstrip_t Count;
    std::atomic<tstrip_t> Next{0};
    std::atomic<bool> Failed{false};
};

// Takes strip after strip into the rows until none is left or a thread has failed. False when
// this handle failed.
bool DecodeStrips(TIFF* tif, const TiffMessages& messages, Strips& strips) {
    const auto rowBytes = static_cast<std::size_t>(strips.Rows.Width) * 3;
    const bool padded = static_cast<std::size_t>(strips.Rows.Stride) != rowBytes;
    std::vector<std::uint8_t> buffer;
    try {
        if (padded) buffer.resize(rowBytes * strips.RowsPerStrip);
    } catch (const std::bad_alloc&) {
        strips.Failed = true;
        return false;
    }
    for (;;) {
        if (strips.Failed.load(std::memory_order_relaxed)) return true;
        const tstrip_t strip = strips.Next.fetch_add(1);
        if (strip >= strips.Count) return true;
        const std::uint32_t first = strip * strips.RowsPerStrip;
        const std::uint32_t rows =
            std::min(strips.RowsPerStrip, static_cast<std::uint32_t>(strips.Rows.Height) - first);
        std::uint8_t* target = strips.Rows.Data + strips.Rows.Stride * first;
        const auto bytes = static_cast<tmsize_t>(rowBytes * rows);
        if (TIFFReadEncodedStrip(tif, strip, padded ? buffer.data() : target, bytes) != bytes ||
            messages.HasError()) {
            strips.Failed = true;
            return false;
        }
        for (std::uint32_t r = 0; padded && r < rows; ++r) {
            std::memcpy(target + strips.Rows.Stride * r, buffer.data() + rowBytes * r, rowBytes);
        }
    }
}

std::uint32_t RowsPerStripOf(TIFF* tif, std::uint32_t height) {
    std::uint32_t rows = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    return std::clamp<std::uint32_t>(rows, 1, std::max<std::uint32_t>(height, 1));
}

// The second handle sees the layout the first one checked (the file is the same, but it may
// have been rewritten in between).
bool SameLayout(TIFF* second, std::uint32_t width, std::uint32_t height,
                std::uint32_t rowsPerStrip) {
    std::uint32_t secondWidth = 0;
    std::uint32_t secondHeight = 0;
    TIFFGetField(second, TIFFTAG_IMAGEWIDTH, &secondWidth);
    TIFFGetField(second, TIFFTAG_IMAGELENGTH, &secondHeight);
    return secondWidth == width && secondHeight == height && StoredAsWorkingRows(second, width) &&
           RowsPerStripOf(second, height) == rowsPerStrip;
}

// Row after row through libtiff's scanline reader, which needs no strip whole in memory.
void DecodeRowByRow(TIFF* tif, const QString& path, const TiffMessages& messages,
                    const PixelRows& rows) {
    for (int y = 0; y < rows.Height; ++y) {
        if (TIFFReadScanline(tif, rows.Data + rows.Stride * y, static_cast<std::uint32_t>(y), 0) <
                0 ||
            messages.HasError()) {
            ThrowDamagedTiff(path, messages);
        }
    }
}

}  // namespace

bool StoredAsWorkingRows(TIFF* tif, std::uint32_t width) {
    std::uint16_t bits = 0, samples = 0, planar = 0, photometric = 0, format = 0, orientation = 0;
    std::uint16_t extraCount = 0, compression = 0;
    std::uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
        case COMPRESSION_NONE:
        case COMPRESSION_LZW:
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
        case COMPRESSION_PACKBITS:
            break;
        default:
            return false;
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    const bool extra =
        TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) != 0 && extraCount > 0;
    return TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 0 &&
           photometric == PHOTOMETRIC_RGB && bits == 8 && samples == 3 && !extra &&
           planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT &&
           orientation == ORIENTATION_TOPLEFT && TIFFIsTiled(tif) == 0 &&
           TIFFScanlineSize64(tif) == std::uint64_t{3} * width;
}

QImage ReadWorkingRows(TIFF* tif, const QString& path, const TiffMessages& messages,
                       std::uint32_t width, std::uint32_t height) {
    QImage image = NewWorkingBitmap(static_cast<int>(width), static_cast<int>(height));
    if (image.isNull()) {
        ThrowUnreadableTiff(path, QStringLiteral("not enough memory for the picture"));
    }
    // Taken once: QImage's own row access is not for two threads at once.
    const PixelRows rows = RowsOf(image);
    const std::uint32_t rowsPerStrip = RowsPerStripOf(tif, height);
    if (std::uint64_t{3} * width * rowsPerStrip > kMaxWholeStripBytes) {
        DecodeRowByRow(tif, path, messages, rows);
        return image;
    }

    Strips strips{rows, rowsPerStrip, TIFFNumberOfStrips(tif)};
    const TiffMessages secondMessages(path);
    SharedDescriptor file(TIFFFileno(tif));
    bool secondFailed = false;
    std::jthread second;
    if (strips.Count > 1 && std::uint64_t{3} * width * height >= kSplitBytes &&
        UsableProcessors() > 1) {
        try {
            second = std::jthread([&] {
                const TiffHandle handle(file.Open(path, secondMessages), TIFFClose);
                if (handle == nullptr || !SameLayout(handle.get(), width, height, rowsPerStrip)) {
                    return;  // the first thread decodes every strip
                }
                secondFailed = !DecodeStrips(handle.get(), secondMessages, strips);
            });
        } catch (const std::system_error&) {
            // No thread to spare: one decodes them all.
        }
    }
    const bool failed = !DecodeStrips(tif, messages, strips);
    if (second.joinable()) second.join();
    if (failed) ThrowDamagedTiff(path, messages);
    if (secondFailed) ThrowDamagedTiff(path, secondMessages);
    return image;
}

}  // namespace lumvault
