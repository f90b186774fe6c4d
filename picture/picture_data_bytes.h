// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The bytes of a picture file that can carry its pixels, for the check of what a file may claim
// (picture_limits.h): comments, unknown chunks and padding can make a file of any length
// around a few bytes of pixel data, and must not let it claim a larger picture.
#include <QByteArray>
#include <QIODevice>
#include <cstdint>

typedef struct tiff TIFF;

namespace lumvault {

// The entropy-coded data of a JPEG's scans (what follows each start-of-scan header up to the
// next marker other than a restart), reading file from its start; the count stops at enough.
// The file is left where it was, for a decoder that reads on from there.
std::int64_t JpegDataBytes(QIODevice& file, std::int64_t enough);

// The length of the IDAT chunks of a PNG.
std::int64_t PngDataBytes(const QByteArray& png);

// The length of the VP8 or VP8L chunks of a WebP file (a simple file is one such chunk).
std::int64_t WebpDataBytes(const QByteArray& webp);

// The bytes of a TIFF's strips or tiles inside a file of fileBytes, each byte counted once
// however many strips name it.
std::int64_t TiffDataBytes(TIFF* tif, std::int64_t fileBytes);

}  // namespace lumvault
