// WriteBitmapToTiff and its strip layout: RGB TIFF files written through libtiff.
#include <tiffio.h>

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "picture/cover_metadata.h"
#include "picture/picture_error.h"
#include "picture/picture_saver.h"
#include "picture/replacing_file.h"
#include "picture/tiff_messages.h"
#include "picture/working_format.h"

namespace lumvault {
namespace {

// About 256 KiB of uncompressed pixels a strip keeps the buffer small for any picture size.
constexpr std::int64_t kStripBytes = 262144;
// zlib's highest level: slower to write, but the decoded pixels are the same at any level.
constexpr int kZipQuality = 9;
constexpr int kPixarLogQuality = 9;

// libtiff writes through these into the temporary file of a ReplacingFile (the target file is
// replaced only after the directory has been written), or into memory when metadata is still
// to be added.
QIODevice& DeviceOf(thandle_t handle) {
    // The handle is the device pointer given to TIFFClientOpenExt. It must be passed as a
    // QIODevice*, since a cast from void* cannot adjust a pointer to a derived type.
    return *static_cast<QIODevice*>(handle);
}

// Nothing is read back while writing.
tmsize_t ReadProc(thandle_t, void*, tmsize_t) {
    return -1;
}

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
    // A short count or -1 goes back unchanged; libtiff compares it with size and reports the write
    // as failed.
    return static_cast<tmsize_t>(DeviceOf(handle).write(static_cast<const char*>(data), size));
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    QIODevice& file = DeviceOf(handle);
    // toff_t is unsigned, so a backward seek arrives wrapped around; the cast restores its sign.
    // An offset of -8 from the end of a 100-byte file gives target 92.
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
    // Zero tells libtiff that no memory mapping is available, which leaves it with the other
    // callbacks.
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Owns the TIFF handle, so that any throw in WriteTiff still closes it. TIFFClose may write
// through the callbacks and report errors, so the device and the TiffMessages must outlive this
// object; WriteTiff therefore has to declare messages before it.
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
        // Keeps the destructor from closing the handle a second time.
        tif_ = nullptr;
    }

  private:
    TIFF* tif_;
};

[[noreturn]] void FailedToWrite(const QString& path, const QString& detail = {}) {
    throw PictureError(QStringLiteral("Failed to write '%1'").arg(path) + detail);
}

// Tags in a fixed order; the codec's own tags only exist once Compression has chosen it. An
// alpha channel is a fourth sample marked as unassociated alpha: the colours are stored as they
// are, not multiplied by it.
bool SetTags(TIFF* tif, int width, int height, int rowsPerStrip, TiffCompression compression,
             bool withAlpha) {
    const std::uint16_t extraSamples[] = {EXTRASAMPLE_UNASSALPHA};
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width)) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height)) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, withAlpha ? 4 : 3) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              (!withAlpha || TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extraSamples));
    switch (compression) {
        case TiffCompression::Lzw:
            // The predictor stores each sample as its difference from the same channel of the
            // pixel to the left, which gives LZW more repetition in smooth areas: 100, 102, 105
            // become 100, 2, 3.
            ok = ok && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
                 TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            break;
        case TiffCompression::Deflate:
            ok = ok && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE) &&
                 TIFFSetField(tif, TIFFTAG_ZIPQUALITY, kZipQuality);
            break;
        case TiffCompression::AdobeDeflate:
            ok = ok && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
                 TIFFSetField(tif, TIFFTAG_ZIPQUALITY, kZipQuality);
            break;
        case TiffCompression::PixarLog:
            ok = ok && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PIXARLOG) &&
                 TIFFSetField(tif, TIFFTAG_PIXARLOGQUALITY, kPixarLogQuality);
            break;
        default:
            break;  // libtiff's default: no compression
    }
    return ok && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rowsPerStrip));
}

}  // namespace

// Counts the whole rows of 3-byte pixels that fit in kStripBytes, at most height but at least 1.
// Width 1000 gives 262144 / 3000 = 87 rows; width 100000 gives 0, raised to 1. The 64-bit product
// cannot overflow for any int width. An alpha sample is not counted, so strips with alpha hold a
// third more bytes.
int TiffRowsPerStrip(int width, int height) {
    if (width < 1) return std::max(height, 1);
    std::int64_t rows = kStripBytes / (std::int64_t{3} * width);
    if (rows > height) rows = height;
    if (rows == 0) rows = 1;
    return static_cast<int>(rows);
}

namespace {

// Writes the whole file into device (positioned at its start).
void WriteTiff(const QImage& rgb, const CoverExtras& extras, QIODevice& device, const QString& path,
               TiffCompression compression) {
    const int width = rgb.width();
    const int height = rgb.height();
    const bool withAlpha = !extras.Alpha.isNull();
    const int samples = withAlpha ? 4 : 3;
    const int rowsPerStrip = TiffRowsPerStrip(width, height);
    // Rows in a strip are packed, while QImage pads its own to 4 bytes: at width 5 without alpha a
    // row is 15 bytes here and 16 in the image. That is why rows are copied one by one.
    const std::size_t rowBytes = std::size_t(samples) * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> strip;
    try {
        strip.resize(rowBytes * static_cast<std::size_t>(rowsPerStrip));
    } catch (const std::bad_alloc&) {
        FailedToWrite(path);
    }

    TiffMessages messages(path);
    // The path only names the file for libtiff here; the bytes go to device through the callbacks.
    TiffWriter tiff(TIFFClientOpenExt(QFile::encodeName(path).constData(), "w", &device, ReadProc,
                                      WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc,
                                      messages.Options()));
    if (tiff.get() == nullptr) {
        throw PictureError(QStringLiteral("Unable to create file '%1'").arg(path) +
                           messages.Detail());
    }
    // TIFFSetField is variadic and converts nothing, so the profile's length must be passed as
    // exactly the 32-bit type the tag expects.
    if (!SetTags(tiff.get(), width, height, rowsPerStrip, compression, withAlpha) ||
        (!extras.IccProfile.isEmpty() &&
         !TIFFSetField(tiff.get(), TIFFTAG_ICCPROFILE,
                       static_cast<std::uint32_t>(extras.IccProfile.size()),
                       extras.IccProfile.constData()))) {
        FailedToWrite(path, messages.Detail());
    }

    tstrip_t stripNumber = 0;
    for (int row = 0; row < height; row += rowsPerStrip, ++stripNumber) {
        // The last strip holds what is left: 200 rows at 87 a strip are written as 87, 87 and 26,
        // and size below shrinks with it.
        const int rows = std::min(rowsPerStrip, height - row);
        for (int r = 0; r < rows; ++r) {
            std::uint8_t* out = strip.data() + rowBytes * static_cast<std::size_t>(r);
            const std::uint8_t* in = rgb.constScanLine(row + r);
            if (!withAlpha) {
                std::memcpy(out, in, rowBytes);
                continue;
            }
            // One byte a pixel, read for the same rows and columns as the colours, so the alpha
            // picture must be as large as the bitmap.
            const std::uint8_t* alpha = extras.Alpha.constScanLine(row + r);
            for (int x = 0; x < width; ++x, in += 3, out += 4) {
                std::memcpy(out, in, 3);
                out[3] = alpha[x];
            }
        }
        const tmsize_t size = static_cast<tmsize_t>(rowBytes) * rows;
        if (TIFFWriteEncodedStrip(tiff.get(), stripNumber, strip.data(), size) <= 0) {
            FailedToWrite(path, messages.Detail());
        }
    }
    // TIFFClose cannot report a failure to write the directory; TIFFFlush can.
    if (TIFFFlush(tiff.get()) == 0 || messages.HasError()) FailedToWrite(path, messages.Detail());
    tiff.Close();
}

}  // namespace

// Takes one of two routes after the checks and the conversion to RGB888. Without metadata libtiff
// writes directly to the ReplacingFile's device; with metadata the finished TIFF passes through
// WithCoverMetadata and is written in one piece. Commit comes last on both, so an exception on the
// way skips it.
void WriteBitmapToTiff(const QImage& image, const QString& path, TiffCompression compression,
                       const CoverExtras& extras) {
    // The depth of a null image is 0, so null images are turned away here as well.
    if (image.depth() != 24 && image.depth() != 32) {
        throw PictureError(
            QStringLiteral("WriteBitmapToTiff is designed for 24bit and 32bit bitmaps only"));
    }
    RequireMatchingAlpha(image, extras);
    const QImage rgb = ToWorkingFormat(image);
    if (rgb.isNull()) FailedToWrite(path);
    if (extras.Metadata.IsEmpty()) {
        ReplacingFile file(path);
        WriteTiff(rgb, extras, file.Device(), path, compression);
        file.Commit();
        return;
    }
    // Exiv2 rewrites the directory, so the file is made in memory first.
    QByteArray encoded;
    {
        // The buffer writes into encoded and is gone at the end of this scope, before those bytes
        // are read.
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::ReadWrite);
        WriteTiff(rgb, extras, buffer, path, compression);
    }
    const QByteArray complete = WithCoverMetadata(encoded, extras.Metadata, path);
    // Created only now, so a failure while encoding or adding metadata comes before the target
    // path is involved.
    ReplacingFile file(path);
    file.Write(complete.constData(), complete.size());
    file.Commit();
}

}  // namespace lumvault
