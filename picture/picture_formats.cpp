// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/picture_formats.h"

#include "picture/lower_ext.h"
#include "picture/metafile/metafile_reader.h"
#include "picture/picture_data_bytes.h"
#include "picture/picture_file.h"
#include "picture/raster/bmp_check.h"
#include "picture/raster/jpeg_reader.h"
#include "picture/raster/png_check.h"
#include "picture/raster/png_icc.h"
#include "picture/raster/png_layout.h"
#include "picture/raster/qt_reader.h"
#include "picture/raster/webp_file.h"
#include "picture/tiff/tiff_reader.h"

namespace lumvault {
namespace {

// Qt's reader accepts a truncated BMP and leaves the missing rows blank; the structural check
// refuses it first.
CoverPicture LoadBmp(const QString& path) {
    const QByteArray data = ReadPictureFile(path);
    const BmpHeaderFacts header = CheckBmpStructure(data, path);
    // The whole file size stands for the picture data here, headers included, whereas PNG and WebP
    // count their pixel chunks.
    CoverPicture cover = DecodeWithQt(data, "bmp", path, data.size());
    // At 8 bits a pixel or fewer a BMP stores palette indices instead of colours.
    cover.Extras.PaletteCover = header.BitsPerPixel <= 8;
    // Both values must be positive: zero means unstated, and a negative one would become a huge
    // density in the unsigned cast. Otherwise Density keeps its default.
    if (header.XPelsPerMetre > 0 && header.YPelsPerMetre > 0) {
        cover.Extras.Density = PixelDensity{static_cast<std::uint32_t>(header.XPelsPerMetre),
                                            static_cast<std::uint32_t>(header.YPelsPerMetre)};
    }
    return cover;
}

CoverPicture LoadJpeg(const QString& path) {
    return DecodeJpegFile(path);
}
CoverPicture LoadTiff(const QString& path) {
    return ReadTiffCover(path);
}
CoverPicture LoadWmf(const QString& path) {
    // The empty braces leave the extras at their defaults, as a drawing brings only its rendered
    // bitmap.
    return {RenderWmf(ReadPictureFile(path), path), {}};
}
CoverPicture LoadEmf(const QString& path) {
    return {RenderEmf(ReadPictureFile(path), path), {}};
}

// Qt's readers leave the colour profile to a QColorSpace; the stored bytes are taken instead.
CoverPicture LoadPng(const QString& path) {
    const QByteArray data = ReadPictureFile(path);
    CheckPngChunks(data, path);
    CoverPicture cover = DecodeWithQt(data, "png", path, PngDataBytes(data));
    // Taken from the same bytes that were decoded, so the file is read once; the layout is then
    // added to the same Extras.
    cover.Extras.IccProfile = PngIccProfile(data);
    ReadPngLayout(data, cover.Extras);
    return cover;
}
CoverPicture LoadWebp(const QString& path) {
    const QByteArray data = ReadPictureFile(path);
    CoverPicture cover = DecodeWithQt(data, "webp", path, WebpDataBytes(data));
    cover.Extras.IccProfile = WebpIccProfile(data);
    return cover;
}

// BMP holds 24-bit colours only: no alpha, profile or metadata, only the pixel density.
void SaveBmp(const QImage& image, const QString& path, TiffCompression, const CoverExtras& extras) {
    SaveBitmapAsBmp(image, path, extras);
}
void SaveTiff(const QImage& image, const QString& path, TiffCompression compression,
              const CoverExtras& extras) {
    WriteBitmapToTiff(image, path, compression, extras);
}
// Adapts SavePng to the signature the table's Save pointer requires; the compression goes unnamed
// because only TIFF uses it.
void SavePngFile(const QImage& image, const QString& path, TiffCompression,
                 const CoverExtras& extras) {
    SavePng(image, path, extras);
}
void SaveWebpFile(const QImage& image, const QString& path, TiffCompression,
                  const CoverExtras& extras) {
    SaveWebp(image, path, extras);
}

QStringList Extensions(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* extension : list) result.append(QString::fromLatin1(extension));
    return result;
}

// "a, b and c" or "a, b or c".
QString JoinedList(const QStringList& items, const QString& last) {
    // Covers the empty list too, which gives an empty string; the line below calls back() and
    // needs an item.
    if (items.size() <= 1) return items.join(QString());
    // With " and " as last, BMP, JPEG and PNG become "BMP, JPEG and PNG"; two items get no comma.
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + last + items.back();
}

}  // namespace

// The build reads the format names from the rows below (one row a line, starting with
// {"name", ...), so that each format gets its fuzz target.
const std::vector<PictureFormat>& PictureFormats() {
    // Built on the first call and kept until the program ends, so the pointers the lookups below
    // hand out stay valid and are not to be freed. The rows are filled by position: the three
    // flags are Lossless, KeepsExtras and NeedsGuiApplication, in that order, and nullptr marks a
    // format that is not saved.
    static const std::vector<PictureFormat> formats = {
        {"bmp", Extensions({".bmp"}), LoadBmp, SaveBmp, true, false, false},
        {"jpeg", Extensions({".jpg", ".jpeg"}), LoadJpeg, nullptr, false, false, false},
        {"tiff", Extensions({".tif", ".tiff"}), LoadTiff, SaveTiff, true, true, false},
        {"png", Extensions({".png"}), LoadPng, SavePngFile, true, true, false},
        {"webp", Extensions({".webp"}), LoadWebp, SaveWebpFile, true, true, true},
        {"wmf", Extensions({".wmf"}), LoadWmf, nullptr, false, false, true},
        {"emf", Extensions({".emf"}), LoadEmf, nullptr, false, false, true},
    };
    return formats;
}

// Compares the whole extension, dot included, with each row in turn; the first match wins, and an
// unlisted or empty extension gives null.
const PictureFormat* PictureFormatOfPath(const QString& path) {
    const QString ext = LowerExt(path);
    for (const PictureFormat& format : PictureFormats()) {
        if (format.Extensions.contains(ext)) return &format;
    }
    return nullptr;
}

bool IsJpegPath(const QString& path) {
    const PictureFormat* format = PictureFormatOfPath(path);
    return format != nullptr && format->Name == "jpeg";
}

// The comparison is exact, so "png" finds its row and "PNG" gives null.
const PictureFormat* PictureFormatNamed(std::string_view name) {
    for (const PictureFormat& format : PictureFormats()) {
        if (format.Name == name) return &format;
    }
    return nullptr;
}

QString LoadableFormatNames() {
    QStringList names;
    for (const PictureFormat& format : PictureFormats()) {
        if (format.Load != nullptr) {
            // A string_view need not end in a zero byte, so its length is passed along.
            names.append(QString::fromLatin1(format.Name.data(), format.Name.size()).toUpper());
        }
    }
    return JoinedList(names, QStringLiteral(" and "));
}

QString SavableExtensions() {
    QStringList extensions;
    for (const PictureFormat& format : PictureFormats()) {
        // Appends the format's whole list, so TIFF adds both .tif and .tiff.
        if (format.Save != nullptr) extensions.append(format.Extensions);
    }
    return JoinedList(extensions, QStringLiteral(" or "));
}

}  // namespace lumvault
