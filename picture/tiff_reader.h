#pragma once
// TIFF cover pictures, decoded with libtiff's RGBA reader.
#include <QImage>
#include <QString>
#include <cstddef>

namespace lumvault {

// Any TIFF that libtiff's RGBA reader decodes (any photometric it supports, 1 to 16 bits a
// sample, strips or tiles, with or without alpha) as a Format_RGB888 picture, upright. The
// colours are those the RGBA reader gives, alpha dropped (so colours under unassociated alpha
// come premultiplied). Throws PictureError with libtiff's own explanation when the file cannot
// be opened ("Unable to open file '<path>'") or is not decoded completely.
// The picture is decoded a band of whole strips (or tile rows) at a time, each band at most
// about bandPixels pixels unless one strip is larger, so that only the band's raster sits
// beside the bitmap.
QImage ReadTiffToBitmap(const QString& path, std::size_t bandPixels = std::size_t{1} << 20);

}  // namespace lumvault
