// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A JPEG photo as its quantised DCT coefficients, read and written without ever going through
// pixels, so that a file can be hidden in a JPEG that stays a JPEG: every coefficient that is
// not changed comes out as it went in.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace lumvault {

inline constexpr int kJpegBlockCoefficients = 64;

// One colour component: its blocks of 8 x 8 coefficients as the file codes them, without the
// padding blocks that fill the last row and column of MCUs (the writer makes those anew).
struct JpegComponent {
    int Id = 0;  // the component's identifier in the frame header
    int WidthInBlocks = 0;
    int HeightInBlocks = 0;
    int HorizontalSampling = 1;  // sampling factors, 1 to 4
    int VerticalSampling = 1;
    int QuantSlot = 0;  // which of the file's four table slots the component uses
    // The quantisation step of each coefficient, in natural (row-major) order.
    std::array<std::uint16_t, kJpegBlockCoefficients> Quant{};
    // WidthInBlocks x HeightInBlocks blocks, row by row; each block's 64 coefficients in natural
    // order, (0, 0) the DC.
    std::vector<std::int16_t> Coefficients;

    std::int16_t* Block(int x, int y) {
        return Coefficients.data() +
               (static_cast<std::ptrdiff_t>(y) * WidthInBlocks + x) * kJpegBlockCoefficients;
    }
    const std::int16_t* Block(int x, int y) const {
        return Coefficients.data() +
               (static_cast<std::ptrdiff_t>(y) * WidthInBlocks + x) * kJpegBlockCoefficients;
    }
};

enum class JpegColorSpace { Grey, YCbCr, Rgb, Cmyk, Ycck };

// An APPn or COM segment of the file, as it was: Code is 0xE0 + n or 0xFE, Data the bytes after
// the length.
struct JpegMarker {
    int Code = 0;
    QByteArray Data;
};

struct JpegCoefficients {
    int Width = 0;  // the picture's size in pixels, as stored (before any EXIF orientation)
    int Height = 0;
    JpegColorSpace ColorSpace = JpegColorSpace::YCbCr;
    std::vector<JpegComponent> Components;
    // Progressive files are written progressive again (with libjpeg's usual scans and optimal
    // Huffman tables), the rest as sequential Huffman-coded files. The scan order is not kept.
    bool Progressive = false;
    // Whether a sequential cover used the standard Huffman tables, as most cameras write: the
    // writer then uses them again, and otherwise makes tables optimal for the coefficients, so
    // that the file keeps about its cover's size either way.
    bool StandardHuffman = false;
    int RestartInterval = 0;  // MCUs between restart markers; 0 for none
    // The JFIF header, written back when the cover had one.
    bool Jfif = false;
    int JfifMajorVersion = 1, JfifMinorVersion = 1;
    int DensityUnit = 0, XDensity = 1, YDensity = 1;
    // The Adobe segment, which names the colour transform; written back when the cover had one.
    bool Adobe = false;
    // The cover's APPn (but APP0 and APP14, which the two fields above stand for) and COM
    // segments in file order.
    std::vector<JpegMarker> Markers;
};

// Reads the coefficients of the JPEG file at path: baseline, extended sequential or
// progressive, Huffman-coded, 8 bits a sample, in one of the colour spaces above. Damaged,
// truncated or oversized files, arithmetic-coded and lossless ones, throw PictureError naming
// path, with the same limits as the pixel reader (picture_limits.h); libjpeg never prints.
// Memory: the coefficients twice over while reading (libjpeg's and ours), 2 bytes each.
JpegCoefficients ReadJpegCoefficients(const QString& path);

struct JpegWriteOptions {
    // Keep the cover's EXIF, XMP, IPTC (APP13) and comments. Without it, only an EXIF segment
    // holding the orientation alone is written when the cover's is not 1, since the stored
    // blocks are not turned upright.
    bool KeepMetadata = false;
};

// Whether the writer copies the segment: ICC profiles always; EXIF, XMP, APP13 and comments
// with KeepMetadata; never the rest (multi-picture indexes, FlashPix and makers' segments),
// which describe data that is not copied or that nothing here understands.
bool KeepsMarker(const JpegMarker& marker, const JpegWriteOptions& options);

// Writes coefficients as a JPEG file at path, through a temporary file that replaces the target
// only when complete: the same size, colour space, components, sampling, quantisation tables,
// restart interval and progressive or sequential form, with Huffman tables as StandardHuffman
// says, and the
// segments KeepsMarker allows. Components that do not fit the picture's size and colour space,
// quantisation steps of 0 or two tables in one slot throw std::invalid_argument, and nothing is
// written. A coefficient no Huffman code reaches (an AC beyond +-1023), or a file that cannot be
// written, throws PictureError naming path, and the target is left as it was.
void WriteJpegCoefficients(const JpegCoefficients& coefficients, const QString& path,
                           const JpegWriteOptions& options = {});

}  // namespace lumvault
