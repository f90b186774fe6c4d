// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Writing the working picture in lossless formats only, so the hidden bits survive. What the
// cover held beside its colours (CoverExtras: alpha channel, colour profile, metadata) goes into
// the formats that can hold it; the picture's own alpha channel, if it has one, is always
// dropped, since the hidden bits live in the colours alone.
//
// Every writer goes through a temporary file in the target's folder that replaces the target
// only once it is complete: a failed save leaves an existing file as it was and leaves no
// temporary file behind.
#include <QImage>
#include <QString>

#include "picture/cover_picture.h"
#include "picture/tiff/tiff_compressions.h"

namespace lumvault {

// A 24-bit uncompressed BMP (BITMAPINFOHEADER, rows from the bottom). Any picture is taken;
// an alpha channel is dropped. Of CoverExtras BMP keeps only a density in pixels per metre (up
// to 2^31 - 1); its fields are 0 (unstated) otherwise.
void SaveBitmapAsBmp(const QImage& image, const QString& path, const CoverExtras& extras = {});

// Rows per strip: 262144 bytes of pixels divided by the 3 x width bytes of a row, rounded down,
// at most height and at least 1. 640 x 480 gives 136 (strips of 136, 136, 136, 72 rows).
int TiffRowsPerStrip(int width, int height);

// An RGB TIFF with 8 bits a sample, contiguous, in strips of TiffRowsPerStrip rows; grey
// (photometric min-is-black, one sample) when SavesAsGrey (grey_pixels.h) says so, except under
// PixarLog, whose codec keeps only RGB exactly:
// Lzw is Compression 5 with Predictor 2; Deflate is 32946 and AdobeDeflate 8, both with ZIP
// quality 9; PixarLog is 32909 with PixarLog quality 9; any other value sets no compression.
// With an alpha channel in extras, one more sample with ExtraSamples = 2 (unassociated alpha);
// with a colour profile, tag 34675; with metadata, EXIF and XMP written by Exiv2. No resolution
// tags are written.
// The picture must have 24 or 32 bits a pixel (a fourth byte is dropped). Errors throw
// PictureError with one of the texts "WriteBitmapToTiff is designed for 24bit and 32bit bitmaps
// only", "Unable to create file '<path>'" and "Failed to write '<path>'".
void WriteBitmapToTiff(const QImage& image, const QString& path, TiffCompression compression,
                       const CoverExtras& extras = {});

// A PNG written by libpng at its defaults, of 8-bit samples: RGB, or grey (colour type 0) when
// SavesAsGrey (grey_pixels.h) says so, each with the alpha channel of extras as a further
// sample (colour types 6 and 4). An iCCP chunk holds the colour profile as stored, a pHYs chunk
// the density of extras (none when it has none); the IDAT chunks are of its PngIdatChunkBytes.
// The metadata is written by Exiv2. Any picture is taken.
void SavePng(const QImage& image, const QString& path, const CoverExtras& extras = {});

// A lossless WebP with the alpha channel (colours under alpha 0 kept), colour profile and
// metadata of extras. The file is decoded again before it is written, and refused unless every
// colour and alpha value comes back exactly. Sides above 16383 pixels throw PictureError.
void SaveWebp(const QImage& image, const QString& path, const CoverExtras& extras = {});

// Chooses the writer the lower-case extension selects in the format table (picture_formats.h):
// .bmp, .tif or .tiff (with compression), .png, .webp, each keeping what it can of extras. Any
// other extension, lossy formats included, throws PictureError before anything is written.
void SavePictureByExtension(const QImage& image, const QString& path, TiffCompression compression,
                            const CoverExtras& extras = {});

}  // namespace lumvault
