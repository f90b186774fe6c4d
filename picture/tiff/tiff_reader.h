// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TIFF cover pictures, decoded with libtiff's RGBA reader.
#include <QImage>
#include <QString>
#include <cstddef>

#include "picture/cover_picture.h"

namespace lumvault {

// Any TIFF that libtiff's RGBA reader decodes (any photometric it supports, 1 to 16 bits a
// sample, strips or tiles), turned upright by its Orientation tag (all eight), with its alpha
// channel (an extra sample marked associated or unassociated alpha) and its ICC profile
// (tag 34675). The colours are straight: as stored under unassociated alpha, divided back
// under associated alpha. Throws PictureError with libtiff's own explanation when the file
// cannot be opened ("Unable to open file '<path>'") or is not decoded completely.
// The picture is decoded a band of whole strips (or tile rows) at a time, each band at most
// about bandPixels pixels unless one strip is larger, so that only the band's raster sits
// beside the bitmap.
CoverPicture ReadTiffCover(const QString& path, std::size_t bandPixels = std::size_t{1} << 20);

// The bitmap of ReadTiffCover alone, alpha dropped.
QImage ReadTiffToBitmap(const QString& path, std::size_t bandPixels = std::size_t{1} << 20);

}  // namespace lumvault
