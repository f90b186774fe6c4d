// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The largest picture the program agrees to hold. A few bytes of header can claim any size, so
// every reader checks the claimed size here before it reserves memory for the pixels.
#include <cstdint>

class QString;

namespace lumvault {

// 400 megapixels is 1.2 GB as a 24-bit working bitmap (1.6 GB more while libtiff decodes), and
// keeps width x height well inside the signed 32-bit capacity count.
inline constexpr std::int64_t kMaxPicturePixels = 400'000'000;
inline constexpr std::int64_t kMaxPictureSide = 100'000;

// A small file may claim a huge picture and then end: the memory for the pixels would be
// taken before the decoder finds out. So beyond kPixelsAnyFileMayClaim, a picture may claim at
// most kPixelsPerDataByte pixels for every byte of its file that can carry pixels: a JPEG's
// entropy-coded data, a PNG's IDAT chunks, a WebP's VP8 or VP8L chunk, a TIFF's strips or tiles
// (picture_data_bytes.h), never comments, unknown chunks or padding. Photographs need a byte
// for a few pixels, and flat drawings one for a few dozen; only huge blank pictures, which make
// no sense as covers, come near the limit. It keeps every file under 100 KB to about the memory
// and time of a 16-megapixel picture.
inline constexpr std::int64_t kPixelsAnyFileMayClaim = 16'000'000;
inline constexpr std::int64_t kPixelsPerDataByte = 128;

// A metafile's page is drawn from its records rather than decoded, and every pixel of the page
// costs memory and drawing time: a 111 KB EMF claiming a 20000 x 20000 frame took seconds and
// gigabytes. A drawing's page does not grow with its bytes (an 11 KB drawing may fill a
// 4097 x 4097 frame), so pages are bounded by a fixed count instead: drawn at four bytes a pixel
// and kept at three, 25 megapixels stay within 175 MB. What the drawing asks of the painter is
// bounded apart (svg_drawing_work.h).
inline constexpr std::int64_t kMetafilePagePixels = 25'000'000;
// The bitmaps inside a metafile may claim kMetafilePixelsPerFileByte pixels for every byte of
// the file beyond kMetafileBitmapPixels (below).
inline constexpr std::int64_t kMetafilePixelsPerFileByte = 256;
// The bitmaps inside a metafile are decoded whole, at their own size, before they are drawn.
// Together they may claim kMetafileBitmapPixels plus kMetafilePixelsPerFileByte for every byte
// of the file: stored plainly a bitmap needs bytes for every pixel, and run-length coding packs
// at most about 127 pixels into a byte short of the skips no encoder writes in bulk.
inline constexpr std::int64_t kMetafileBitmapPixels = 4'000'000;

// Throws PictureError naming path unless 1 <= width, height <= kMaxPictureSide,
// width x height <= kMaxPicturePixels, and width x height is no more than dataBytes allow at
// pixelsPerByte (see above).
void CheckPictureSize(std::int64_t width, std::int64_t height, const QString& path,
                      std::int64_t dataBytes, std::int64_t pixelsPerByte = kPixelsPerDataByte);

// Throws PictureError naming path unless the page of a drawing has 1 <= width, height <=
// kMaxPictureSide and width x height <= kMetafilePagePixels, whatever the file's size.
void CheckMetafilePageSize(std::int64_t width, std::int64_t height, const QString& path);

// The bytes CheckPictureSize must be given so that a claim of width x height passes its last
// test: how far counting a file's picture data needs to go.
std::int64_t DataBytesNeeded(std::int64_t width, std::int64_t height,
                             std::int64_t pixelsPerByte = kPixelsPerDataByte);

}  // namespace lumvault
