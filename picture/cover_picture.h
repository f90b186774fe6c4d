// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A cover picture as the program holds it: the 24-bit working bitmap that carries the hidden
// bits, and what else the cover holds that carries nothing and can pass through a hide
// unchanged (transparency, colour profile, and on request its metadata).
#include <QByteArray>
#include <QImage>
#include <QStringList>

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

struct CoverExtras {
    // QImage::Format_Alpha8 of the bitmap's size, unassociated (the colours are not multiplied
    // by it); null when the cover has no alpha channel.
    QImage Alpha;
    // The ICC colour profile as stored in the cover; empty when none.
    QByteArray IccProfile;
    CoverMetadata Metadata;
    // The cover stored its colours as indices into a palette (a GIF-like PNG, an 8-bit BMP).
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
