// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A cover picture as the program holds it: the 24-bit working bitmap that carries the hidden
// bits, and what else the cover holds that carries nothing and can pass through a hide
// unchanged (transparency, colour profile, and on request its metadata).
#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace lumvault {

// EXIF and XMP as the cover held them, less its orientation, its thumbnail and the tags that
// describe the cover's own pixel layout. Read only when asked for: they can tell where a photo
// was taken.
struct CoverMetadata {
    QByteArray Exif;  // a TIFF-structured EXIF block ("II" or "MM", 42, ...); empty when none
    QByteArray Xmp;   // an XMP packet; empty when none
    // What of the cover's metadata could not be kept, for the user to be told ("its XMP, which
    // cannot be read"); empty when everything was.
    QStringList LeftBehind;

    bool IsEmpty() const { return Exif.isEmpty() && Xmp.isEmpty(); }
};

// How densely the cover's file said its pixels lie: a PNG's pHYs chunk, a BMP's pixels per
// metre, as stored.
struct PixelDensity {
    std::uint32_t X = 0;  // pixels a unit across
    std::uint32_t Y = 0;  // pixels a unit down
    // False when the unit is unknown: X:Y then only gives the pixels' shape (a PNG's unit 0).
    bool PerMetre = true;

    bool operator==(const PixelDensity&) const = default;
};

struct CoverExtras {
    // QImage::Format_Alpha8 of the bitmap's size, unassociated (the colours are not multiplied
    // by it); null when the cover has no alpha channel.
    QImage Alpha;
    // The ICC colour profile as stored in the cover; empty when none.
    QByteArray IccProfile;
    CoverMetadata Metadata;
    // The density the cover stated; none when it stated none, and then the saved picture states
    // none either: a density of the program's own (Qt's default is 3937 pixels a metre) would
    // mark every picture it writes.
    std::optional<PixelDensity> Density;
    // The largest IDAT chunk of the saved PNG, after a PNG cover's own: the size of its first
    // IDAT chunk when it had several, kMaxPngChunkBytes (one chunk) when it had one. 0 for
    // libpng's default (8 KiB), as for covers of other formats.
    std::uint32_t PngIdatChunkBytes = 0;
    // Whether the cover stored its colours as indices into a palette: a PNG of colour type 3, a
    // BMP of 8 bits a pixel or fewer, a TIFF of photometric palette. Grey without a colour
    // table, JPEG, WebP and the metafiles' drawings are not.
    bool PaletteCover = false;

    // Whether some pixel is less than fully opaque.
    bool HasTransparency() const;
};

// Throws std::invalid_argument unless extras.Alpha is null or a Format_Alpha8 picture of the
// bitmap's size.
void RequireMatchingAlpha(const QImage& bitmap, const CoverExtras& extras);

// Whether the two alpha channels hold the same values, a null one counting as fully opaque.
bool SameAlpha(const QImage& a, const QImage& b);

struct CoverPicture {
    QImage Bitmap;  // QImage::Format_RGB888, upright
    CoverExtras Extras;
};

}  // namespace lumvault
