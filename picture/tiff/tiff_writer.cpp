// SPDX-License-Identifier: GPL-2.0-or-later
// WriteBitmapToTiff and its strip layout: RGB or grey TIFF files written through libtiff, their
// strips compressed on several threads where the processor has several cores.
#include "picture/tiff/tiff_writer.h"

#include <tiffio.h>

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "picture/cover_metadata.h"
#include "picture/grey_pixels.h"
#include "picture/picture_error.h"
#include "picture/picture_saver.h"
#include "picture/replacing_file.h"
#include "picture/tiff/strip_encoder.h"
#include "picture/tiff/tiff_layout.h"
#include "picture/tiff/tiff_messages.h"
#include "picture/working_format.h"
#include "platform/ordered_work.h"
#include "platform/processors.h"

namespace lumvault {
namespace {

// About 256 KiB of uncompressed pixels a strip keeps the buffer small for any picture size.
constexpr std::int64_t kStripBytes = 262144;

// libtiff writes through these into the temporary file of a ReplacingFile (the target file is
// replaced only after the directory has been written), or into memory when metadata is still
// to be added.
QIODevice& DeviceOf(thandle_t handle) {
    return *static_cast<QIODevice*>(handle);
}

// Nothing is read back while writing.
tmsize_t ReadProc(thandle_t, void*, tmsize_t) {
    return -1;
}

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
    return static_cast<tmsize_t>(DeviceOf(handle).write(static_cast<const char*>(data), size));
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    QIODevice& file = DeviceOf(handle);
    qint64 target = static_cast<qint64>(offset);
    if (whence == SEEK_CUR) target += file.pos();
    if (whence == SEEK_END) target += file.size();
    if (target < 0 || !file.seek(target)) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(target);
}

// The ReplacingFile commits or discards the file afterwards.
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    return static_cast<toff_t>(DeviceOf(handle).size());
}
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

class TiffWriter final {
  public:
    explicit TiffWriter(TIFF* tif) : tif_(tif) {}
    ~TiffWriter() {
        if (tif_ != nullptr) TIFFClose(tif_);
    }
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;
    TIFF* get() const { return tif_; }
    void Close() {
        TIFFClose(tif_);
        tif_ = nullptr;
    }

  private:
    TIFF* tif_;
};

}  // namespace

int TiffRowsPerStrip(int width, int height) {
    if (width < 1) return std::max(height, 1);
    std::int64_t rows = kStripBytes / (std::int64_t{3} * width);
    if (rows > height) rows = height;
    if (rows == 0) rows = 1;
    return static_cast<int>(rows);
}

namespace {

// Each strip compressed and written in turn.
void WriteStripsInTurn(TIFF* tif, const QImage& rgb, const QImage& alpha, const TiffLayout& layout,
                       const QString& path, const TiffMessages& messages) {
    std::vector<std::uint8_t> samples;
    try {
        samples.resize(layout.RowBytes() * static_cast<std::size_t>(layout.RowsPerStrip));
    } catch (const std::bad_alloc&) {
        ThrowUnwritableTiff(path);
    }
    tstrip_t stripNumber = 0;
    for (int row = 0; row < layout.Height; row += layout.RowsPerStrip, ++stripNumber) {
        const int rows = std::min(layout.RowsPerStrip, layout.Height - row);
        CopyStripSamples(rgb, alpha, layout, row, rows, samples.data());
        const auto size = static_cast<tmsize_t>(layout.RowBytes()) * rows;
        if (TIFFWriteEncodedStrip(tif, stripNumber, samples.data(), size) <= 0) {
            ThrowUnwritableTiff(path, messages.Detail());
        }
    }
}

// Strips compressed on worker threads and written raw, in order, by this thread:
//
//   worker 0:     encode strip 0    encode strip 2    ...   each in its own scratch TIFF
//   worker 1:     encode strip 1    encode strip 3    ...   (TiffStripEncoder)
//   this thread:  TIFFWriteRawStrip 0, 1, 2, 3 ... into the file, then the directory
//
// At most two strips a worker wait in memory, however large the picture.
void WriteStripsOnThreads(TIFF* tif, const QImage& rgb, const QImage& alpha,
                          const TiffLayout& layout, const QString& path,
                          const TiffMessages& messages, unsigned threads) {
    const auto strips = static_cast<std::size_t>(
        (std::int64_t{layout.Height} + layout.RowsPerStrip - 1) / layout.RowsPerStrip);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, strips));
    // Made here before any worker starts: setting up a codec may write libtiff's globals
    // (PixarLog fills its conversion tables), which must not happen while another encoder reads
    // them.
    std::vector<std::unique_ptr<TiffStripEncoder>> encoders;
    try {
        for (unsigned worker = 0; worker < threads; ++worker) {
            encoders.push_back(std::make_unique<TiffStripEncoder>(layout, path));
        }
    } catch (const std::bad_alloc&) {
        ThrowUnwritableTiff(path);
    }
    const auto encode = [&](unsigned worker, std::size_t strip, std::vector<std::uint8_t>& bytes) {
        encoders[worker]->Encode(rgb, alpha, static_cast<std::uint32_t>(strip), bytes);
    };
    const auto write = [&](std::size_t strip, std::vector<std::uint8_t>& bytes) {
        const auto size = static_cast<tmsize_t>(bytes.size());
        if (TIFFWriteRawStrip(tif, static_cast<std::uint32_t>(strip), bytes.data(), size) != size) {
            ThrowUnwritableTiff(path, messages.Detail());
        }
    };
    try {
        RunInOrder<std::vector<std::uint8_t>>(strips, threads, std::size_t{2} * threads, encode,
                                              write);
    } catch (const std::bad_alloc&) {
        ThrowUnwritableTiff(path);
    }
}

// libtiff's PixarLog codec gives rows of one or two samples back changed; it keeps three or
// four exactly.
bool WritesGrey(const QImage& rgb, const CoverExtras& extras, TiffCompression compression) {
    return compression != TiffCompression::PixarLog && SavesAsGrey(rgb, extras.IccProfile);
}

// Writes the whole file into device (positioned at its start).
void WriteTiff(const QImage& rgb, const CoverExtras& extras, QIODevice& device, const QString& path,
               TiffCompression compression, unsigned threads) {
    const TiffLayout layout{
        rgb.width(), rgb.height(),           TiffRowsPerStrip(rgb.width(), rgb.height()),
        compression, !extras.Alpha.isNull(), WritesGrey(rgb, extras, compression)};
    TiffMessages messages(path);
    TiffWriter tiff(TIFFClientOpenExt(QFile::encodeName(path).constData(), "w", &device, ReadProc,
                                      WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc,
                                      messages.Options()));
    if (tiff.get() == nullptr) {
        throw PictureError(QStringLiteral("Unable to create file '%1'").arg(path) +
                           messages.Detail());
    }
    if (!SetTiffTags(tiff.get(), layout) ||
        (!extras.IccProfile.isEmpty() &&
         !TIFFSetField(tiff.get(), TIFFTAG_ICCPROFILE,
                       static_cast<std::uint32_t>(extras.IccProfile.size()),
                       extras.IccProfile.constData()))) {
        ThrowUnwritableTiff(path, messages.Detail());
    }
    if (threads <= 1) {
        WriteStripsInTurn(tiff.get(), rgb, extras.Alpha, layout, path, messages);
    } else {
        WriteStripsOnThreads(tiff.get(), rgb, extras.Alpha, layout, path, messages, threads);
    }
    // TIFFClose cannot report a failure to write the directory; TIFFFlush can.
    if (TIFFFlush(tiff.get()) == 0 || messages.HasError())
        ThrowUnwritableTiff(path, messages.Detail());
    tiff.Close();
}

}  // namespace

unsigned TiffEncodingThreads() {
    return static_cast<unsigned>(std::clamp(UsableProcessors(), 1, 4));
}

void WriteBitmapToTiff(const QImage& image, const QString& path, TiffCompression compression,
                       const CoverExtras& extras) {
    WriteBitmapToTiffOnThreads(image, path, compression, extras, TiffEncodingThreads());
}

void WriteBitmapToTiffOnThreads(const QImage& image, const QString& path,
                                TiffCompression compression, const CoverExtras& extras,
                                unsigned threads) {
    if (image.depth() != 24 && image.depth() != 32) {
        throw PictureError(
            QStringLiteral("WriteBitmapToTiff is designed for 24bit and 32bit bitmaps only"));
    }
    RequireMatchingAlpha(image, extras);
    const QImage rgb = ToWorkingFormat(image);
    if (rgb.isNull()) ThrowUnwritableTiff(path);
    if (extras.Metadata.IsEmpty()) {
        ReplacingFile file(path);
        WriteTiff(rgb, extras, file.Device(), path, compression, threads);
        file.Commit();
        return;
    }
    // Exiv2 rewrites the directory, so the file is made in memory first.
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::ReadWrite);
        WriteTiff(rgb, extras, buffer, path, compression, threads);
    }
    const QByteArray complete = WithCoverMetadata(encoded, extras.Metadata, path);
    ReplacingFile file(path);
    file.Write(complete.constData(), complete.size());
    file.Commit();
}

}  // namespace lumvault
