// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one table of the TIFF compressions a picture is saved with: the index the settings file
// stores, the command line's word and the settings dialog's entry.
#include <optional>
#include <string>
#include <string_view>

namespace lumvault {

// The index stored under the settings key "tiff". Other stored values (-1, 7, ...) reach
// WriteBitmapToTiff as they are and write an uncompressed TIFF.
enum class TiffCompression { Lzw = 0, Deflate = 1, AdobeDeflate = 2, PixarLog = 3 };

struct TiffCompressionRow {
    TiffCompression Compression;
    const char* Word;   // the command line's --compression value
    const char* Label;  // the settings dialog's entry
};

// In the order of their stored index: a row's position is its TiffCompression value.
inline constexpr TiffCompressionRow kTiffCompressionRows[] = {
    {TiffCompression::Lzw, "lzw", "LZW"},
    {TiffCompression::Deflate, "deflate", "DEFLATE"},
    {TiffCompression::AdobeDeflate, "adobe-deflate", "ADOBE DEFLATE"},
    {TiffCompression::PixarLog, "pixarlog", "PIXAR"},
};

// The compression of a command-line word, in any letter case; nothing for any other word.
std::optional<TiffCompression> TiffCompressionFromName(std::string_view name);
// "lzw|deflate|adobe-deflate|pixarlog", for the option's help.
std::string TiffCompressionChoices();
// "lzw, deflate, adobe-deflate or pixarlog", for the message that refuses another word.
std::string TiffCompressionAlternatives();

}  // namespace lumvault
