// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TIFFs whose stored rows are already the working bitmap's, decoded straight into it.
#include <tiffio.h>

#include <QImage>
#include <QString>
#include <cstdint>

#include "picture/tiff/tiff_messages.h"

namespace lumvault {

// Whether the stored rows are already the working bitmap's: 8-bit red, green, blue side by side,
// top row first, in strips, nothing beside the colours, under a codec that gives the bytes back
// as stored (PixarLog and JPEG convert, and go through the RGBA reader). The program's own TIFFs
// are all so but the PixarLog ones.
bool StoredAsWorkingRows(TIFF* tif, std::uint32_t width);

// Decodes such a file (checked first by StoredAsWorkingRows) into a new working bitmap with no
// raster beside it and no conversion; PictureError naming path when it cannot. Strips are
// decoded by two threads where the picture is large and a second processor is free.
QImage ReadWorkingRows(TIFF* tif, const QString& path, const TiffMessages& messages,
                       std::uint32_t width, std::uint32_t height);

}  // namespace lumvault
