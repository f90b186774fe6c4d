// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Cover pictures of every supported type, loaded into the 24-bit working format with what else
// they hold.
#include <QImage>
#include <QString>
#include <QStringList>

#include "picture/cover_picture.h"

namespace lumvault {

struct LoadOptions {
    // Read the cover's EXIF and XMP too (through Exiv2), to be copied into the saved picture.
    bool KeepMetadata = false;
};

// Loads the picture at path with the reader its extension selects in the format table
// (picture_formats.h): .bmp, .png and .webp (Qt's readers and image-format plugins), .jpg and
// .jpeg (libjpeg), .tif and .tiff (libtiff's RGBA reader), .wmf (libwmf) and .emf (libemf2svg),
// the metafiles drawn at their own size. The bitmap is a new QImage::Format_RGB888 picture,
// upright (JPEG and TIFF orientation tags are applied); beside it the alpha channel of PNG,
// BMP, TIFF and WebP covers, the ICC profile of JPEG, PNG, TIFF and WebP covers, the pixel
// density of PNG and BMP covers, the IDAT chunk size of PNG covers, whether the cover held
// palette indices (PaletteCover), and with KeepMetadata the EXIF and XMP. A missing, damaged,
// truncated, oversized or unsupported file throws PictureError naming the file; nothing else is
// touched.
CoverPicture LoadCover(const QString& path, const LoadOptions& options = {});

// The bitmap of LoadCover alone.
QImage LoadCoverPicture(const QString& path);

// The file-dialog patterns of the loadable types, from the format table:
// *.bmp *.jpg *.jpeg *.tif *.tiff *.png *.webp *.wmf *.emf.
QStringList LoadablePatterns();

}  // namespace lumvault
