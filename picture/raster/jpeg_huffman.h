// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whether a JPEG was coded with the standard Huffman tables (ITU-T T.81 Annex K.3), as most
// cameras and simple encoders write, or with tables made for its own coefficients.
#include <cstdio>

#include <jpeglib.h>

namespace lumvault {

// True when every Huffman table the file defined is the standard table of its slot (slots 0
// and 1, luminance and chrominance); false for any other table, or when it defined none.
bool UsesStandardHuffmanTables(const jpeg_decompress_struct& info);

}  // namespace lumvault
