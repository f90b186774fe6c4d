// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TIFF files made by the tests with libtiff itself, for the readers to meet layouts the
// program's own writer never makes.
#include <tiffio.h>

#include <cstdint>
#include <string>

namespace lumvault::test {

// A new file at path for 8-bit RGB pixels side by side, of the given size and compression; the
// caller adds the layout's other tags, writes the pixels and closes it. Null when it cannot be
// made.
inline TIFF* OpenRgbTiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                         std::uint16_t compression) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) return nullptr;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    return tif;
}

}  // namespace lumvault::test
