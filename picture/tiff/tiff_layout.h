// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the TIFF writer lays out a picture: the tags of the file and the samples of one strip.
// The file itself and the scratch files that strips are compressed in share both, so that a
// strip compressed apart is the strip the file would have held.
#include <tiffio.h>

#include <QImage>
#include <cstddef>
#include <cstdint>

#include "picture/picture_saver.h"

namespace lumvault {

struct TiffLayout {
    int Width;
    int Height;
    int RowsPerStrip;
    TiffCompression Compression;
    bool WithAlpha;  // one more sample, unassociated alpha
    bool Grey;       // one sample of grey (min-is-black) for the red, green and blue

    int Samples() const { return (Grey ? 1 : 3) + (WithAlpha ? 1 : 0); }
    std::size_t RowBytes() const {
        return static_cast<std::size_t>(Samples()) * static_cast<std::size_t>(Width);
    }
};

// Sets the layout's tags on a file opened for writing; false when libtiff refuses one (it has
// said why through the file's message handler).
bool SetTiffTags(TIFF* tif, const TiffLayout& layout);

// Rows firstRow .. firstRow + rows - 1 of the RGB888 picture as the strip's samples: RGB (or
// the red alone as grey, when the layout is grey), followed in each pixel by the Alpha8 alpha
// (not null) when the layout has alpha.
void CopyStripSamples(const QImage& rgb, const QImage& alpha, const TiffLayout& layout,
                      int firstRow, int rows, std::uint8_t* out);

}  // namespace lumvault
