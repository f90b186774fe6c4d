// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/tiff/tiff_layout.h"

#include <cstring>

namespace lumvault {
namespace {

// Turns a TiffLayout into libtiff tags and into the interleaved 8-bit samples of a strip.
// SetTiffTags chains its calls, so the first refusal skips the rest and comes back as false.
// CopyStripSamples writes rows without padding, RowBytes() apart; since both take the sample count
// from the layout, tags and data agree.
constexpr int kZipQuality = 9;
constexpr int kPixarLogQuality = 9;

}  // namespace

// Tags in a fixed order; the codec's own tags only exist once Compression has chosen it. An
// alpha channel is one more sample marked as unassociated alpha: the colours are stored as they
// are, not multiplied by it.
bool SetTiffTags(TIFF* tif, const TiffLayout& layout) {
    const std::uint16_t extraSamples[] = {EXTRASAMPLE_UNASSALPHA};
    // TIFFSetField is variadic, so the sizes are cast to the 32-bit unsigned type libtiff takes
    // out.
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(layout.Width)) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(layout.Height)) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                           layout.Grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.Samples()) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              (!layout.WithAlpha || TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extraSamples));
    switch (layout.Compression) {
        case TiffCompression::Lzw:
            // The predictor stores each sample as its difference from the same channel one pixel
            // to the left: 10, 12, 13 becomes 10, 2, 1.
            ok = ok && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
                 TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            break;
        case TiffCompression::Deflate:
            ok = ok && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE) &&
                 TIFFSetField(tif, TIFFTAG_ZIPQUALITY, kZipQuality);
            break;
        case TiffCompression::AdobeDeflate:
            ok = ok && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
                 TIFFSetField(tif, TIFFTAG_ZIPQUALITY, kZipQuality);
            break;
        case TiffCompression::PixarLog:
            ok = ok && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PIXARLOG) &&
                 TIFFSetField(tif, TIFFTAG_PIXARLOGQUALITY, kPixarLogQuality);
            break;
        default:
            break;  // libtiff's default: no compression
    }
    return ok &&
           TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(layout.RowsPerStrip));
}

// out must hold rows * RowBytes() bytes: 2 rows of 5 RGB pixels with alpha take 2 * 4 * 5 = 40.
void CopyStripSamples(const QImage& rgb, const QImage& alpha, const TiffLayout& layout,
                      int firstRow, int rows, std::uint8_t* out) {
    const std::size_t rowBytes = layout.RowBytes();
    for (int r = 0; r < rows; ++r, out += rowBytes) {
        const std::uint8_t* in = rgb.constScanLine(firstRow + r);
        // Copied row by row because QImage pads scan lines to 4 bytes: 5 RGB pixels are 15 bytes
        // in a 16-byte line.
        if (!layout.WithAlpha && !layout.Grey) {
            std::memcpy(out, in, rowBytes);
            continue;
        }
        const std::uint8_t* alphaRow =
            layout.WithAlpha ? alpha.constScanLine(firstRow + r) : nullptr;
        std::uint8_t* pixel = out;
        for (int x = 0; x < layout.Width; ++x, in += 3) {
            // Green and blue are dropped, so grey suits only pictures whose three channels are
            // equal; 90, 90, 90 with alpha 128 becomes 90, 128.
            if (layout.Grey) {
                *pixel++ = in[0];
            } else {
                std::memcpy(pixel, in, 3);
                pixel += 3;
            }
            if (alphaRow != nullptr) *pixel++ = alphaRow[x];
        }
    }
}

}  // namespace lumvault
