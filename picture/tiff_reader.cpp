/*
 * Decodes a whole TIFF into a 24-bit RGB image through libtiff's RGBA raster. The handle is
 * opened, the size checked and the format accepted before any pixel memory is taken; then the
 * raster is filled and repacked row by row. Failures leave as PictureError, and the TiffFile on
 * the stack closes the handle on each way out.
 */
#include "picture/tiff_reader.h"

#include <tiffio.h>

#include <QFile>
#include <cstdint>
#include <new>
#include <vector>

#include "picture/picture_error.h"
#include "picture/picture_limits.h"
#include "picture/tiff_messages.h"

namespace lumvault {
namespace {

// Sole owner of the handle: a copy would close it twice. It may hold null after a failed open.
class TiffFile final {
  public:
    explicit TiffFile(TIFF* tif) : tif_(tif) {}
    ~TiffFile() {
        if (tif_ != nullptr) TIFFClose(tif_);
    }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;
    TIFF* get() const { return tif_; }

  private:
    TIFF* tif_;
};

[[noreturn]] void Unreadable(const QString& path, const QString& why) {
    throw PictureError(QStringLiteral("Unable to read TIFF picture '%1': %2").arg(path, why));
}

}  // namespace

QImage ReadTiffToBitmap(const QString& path) {
    // Declared before the handle, so it outlives TIFFClose, which can still report through it.
    TiffMessages messages(path);
    // "m": read through plain file calls, so a file cut short underneath us stays an error
    // rather than a fault on a mapped page.
    const TiffFile tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", messages.Options()));
    if (tiff.get() == nullptr) {
        throw PictureError(QStringLiteral("Unable to open file '%1'").arg(path) +
                           messages.Detail());
    }

    // A tag that is absent leaves its zero for CheckPictureSize to see.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    CheckPictureSize(width, height, path);

    char why[1024] = {};
    if (TIFFRGBAImageOK(tiff.get(), why) == 0) Unreadable(path, QString::fromLocal8Bit(why));

    // The RGBA reader's raster: one 32-bit word a pixel, red in the low byte, here asked for
    // with the top row first.
    std::vector<std::uint32_t> raster;
    try {
        // Widened first, so the product is not formed in 32 bits.
        raster.resize(std::size_t{width} * height);
    } catch (const std::bad_alloc&) {
        Unreadable(path, QStringLiteral("not enough memory for the picture"));
    }
    const int decoded = TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(),
                                                  ORIENTATION_TOPLEFT, /*stop_on_error=*/1);
    // An error libtiff reported counts even when the call returned success.
    if (decoded == 0 || messages.HasError()) {
        Unreadable(path, messages.HasError() ? messages.Text()
                                             : QStringLiteral("the picture data is damaged"));
    }

    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    if (image.isNull()) Unreadable(path, QStringLiteral("not enough memory for the picture"));
    const std::uint32_t* pixel = raster.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        // Fetched anew for each row because QImage pads rows to four bytes (width 5: 15 bytes
        // used, 16 apart), while the raster runs on without gaps.
        std::uint8_t* out = image.scanLine(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x, ++pixel, out += 3) {
            // 0xFF332211 gives 0x11, 0x22, 0x33; the top byte, alpha, is dropped.
            out[0] = static_cast<std::uint8_t>(TIFFGetR(*pixel));
            out[1] = static_cast<std::uint8_t>(TIFFGetG(*pixel));
            out[2] = static_cast<std::uint8_t>(TIFFGetB(*pixel));
        }
    }
    return image;
}

}  // namespace lumvault
