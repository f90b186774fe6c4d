// SPDX-License-Identifier: GPL-2.0-or-later
// SavePng: PNG files written through libpng, in grey when every pixel is grey, with the pixel
// density and the IDAT chunk size of the cover and nothing of the program's own.
#include <png.h>

#include <QByteArray>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "picture/cover_metadata.h"
#include "picture/grey_pixels.h"
#include "picture/picture_error.h"
#include "picture/picture_saver.h"
#include "picture/raster/png_icc.h"
#include "picture/raster/png_layout.h"
#include "picture/replacing_file.h"
#include "picture/working_format.h"

namespace lumvault {
namespace {

// What libpng's callbacks reach: the encoded bytes, and libpng's reason when it fails.
struct PngOutput {
    QByteArray Bytes;
    char Reason[200] = {};
};

void AppendEncoded(png_structp png, png_bytep data, png_size_t size) {
    auto& output = *static_cast<PngOutput*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        output.Bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    // Outside the handler: libpng leaves by longjmp, which must not cross one.
    if (!appended) png_error(png, "not enough memory for the encoded picture");
}

void FlushNothing(png_structp) {}

[[noreturn]] void KeepReason(png_structp png, png_const_charp message) {
    auto& output = *static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(output.Reason, sizeof output.Reason, "%s", message);
    png_longjmp(png, 1);
}

// libpng would print them; none concerns a file it completes.
void IgnoreWarning(png_structp, png_const_charp) {}

// The picture as libpng is to store it.
struct PngPicture {
    const QImage& Rgb;    // Format_RGB888
    const QImage& Alpha;  // Format_Alpha8, or null
    bool Grey;
    const std::optional<PixelDensity>& Density;

    int Channels() const { return (Grey ? 1 : 3) + (Alpha.isNull() ? 0 : 1); }
};

// Row y as the file stores it: the working row itself, or its samples put into scratch.
png_const_bytep StoredRow(const PngPicture& picture, int y, png_bytep scratch) {
    const std::uint8_t* rgb = picture.Rgb.constScanLine(y);
    if (!picture.Grey && picture.Alpha.isNull()) return rgb;
    const std::uint8_t* alpha = picture.Alpha.isNull() ? nullptr : picture.Alpha.constScanLine(y);
    png_bytep out = scratch;
    for (int x = 0; x < picture.Rgb.width(); ++x, rgb += 3) {
        *out++ = rgb[0];
        if (!picture.Grey) {
            *out++ = rgb[1];
            *out++ = rgb[2];
        }
        if (alpha != nullptr) *out++ = alpha[x];
    }
    return scratch;
}

int ColourType(const PngPicture& picture) {
    if (picture.Grey) {
        return picture.Alpha.isNull() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_GRAY_ALPHA;
    }
    return picture.Alpha.isNull() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
}

// Every call into libpng, in a frame that holds nothing to destroy: on an error libpng
// returns here by longjmp. False when it did.
bool EncodeRows(png_structp png, png_infop info, const PngPicture& picture, png_bytep scratch) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Rgb.width()),
                 static_cast<png_uint_32>(picture.Rgb.height()), 8, ColourType(picture),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture.Density) {
        png_set_pHYs(png, info, picture.Density->X, picture.Density->Y,
                     picture.Density->PerMetre ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    }
    png_write_info(png, info);
    for (int y = 0; y < picture.Rgb.height(); ++y) {
        png_write_row(png, StoredRow(picture, y, scratch));
    }
    png_write_end(png, nullptr);
    return true;
}

class PngWriteStruct final {
  public:
    explicit PngWriteStruct(PngOutput& output)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, KeepReason, IgnoreWarning)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {
        if (info_ != nullptr) png_set_write_fn(png_, &output, AppendEncoded, FlushNothing);
    }
    ~PngWriteStruct() { png_destroy_write_struct(&png_, &info_); }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;
    bool Made() const { return info_ != nullptr; }
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

  private:
    png_structp png_;
    png_infop info_;
};

// The file in memory: a full disk then fails in our own write, with the system's reason.
QByteArray Encode(const PngPicture& picture, const QString& path) {
    PngOutput output;
    std::vector<png_byte> scratch;
    try {
        scratch.resize(static_cast<std::size_t>(picture.Rgb.width()) * 4);
    } catch (const std::bad_alloc&) {
        throw PictureError(QStringLiteral("Failed to write '%1': not enough memory").arg(path));
    }
    {
        PngWriteStruct png(output);
        if (!png.Made() || !EncodeRows(png.Png(), png.Info(), picture, scratch.data())) {
            throw PictureError(QStringLiteral("Failed to write '%1': %2")
                                   .arg(path, output.Reason[0] != '\0'
                                                  ? QString::fromLocal8Bit(output.Reason)
                                                  : QStringLiteral("not enough memory")));
        }
    }
    return output.Bytes;
}

}  // namespace

void SavePng(const QImage& image, const QString& path, const CoverExtras& extras) {
    RequireMatchingAlpha(image, extras);
    const QImage rgb = ToWorkingFormat(image);
    if (rgb.isNull()) {
        throw PictureError(QStringLiteral("Cannot save '%1': there is no picture").arg(path));
    }
    const PngPicture picture{rgb, extras.Alpha, SavesAsGrey(rgb, extras.IccProfile),
                             extras.Density};
    // One step at a time, so that at most two copies of the file are held at once.
    QByteArray encoded = Encode(picture, path);
    encoded = WithIdatChunksOf(encoded, extras.PngIdatChunkBytes);
    // The profile goes in as it was stored: libpng checks a profile against the colour type
    // and refuses some that the cover held.
    encoded = WithPngIccProfile(encoded, extras.IccProfile);
    encoded = WithCoverMetadata(encoded, extras.Metadata, path);
    ReplacingFile file(path);
    file.Write(encoded.constData(), encoded.size());
    file.Commit();
}

}  // namespace lumvault
