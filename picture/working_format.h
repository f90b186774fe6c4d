// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Conversion of any decoded picture to the 24-bit working format.
#include <QImage>

#include "picture/cover_picture.h"

namespace lumvault {

// A QImage::Format_RGB888 copy of image. Colours are taken as they are stored: an alpha channel
// is dropped, never blended against a background, so a 32-bit picture simply loses its fourth
// byte (premultiplied pictures keep their premultiplied colours). Returns a null image when
// Qt cannot allocate the copy.
QImage ToWorkingFormat(const QImage& image);

// The working bitmap of image and, when image has an alpha channel, that channel beside it as
// a Format_Alpha8 picture. Premultiplied colours are divided back to straight ones, the form the
// bitmap keeps beside its alpha. Null pictures when Qt cannot allocate them.
CoverPicture SplitAlpha(const QImage& image);

// The bitmap with the alpha channel put back in: Format_ARGB32 (straight colours), or the
// bitmap itself when alpha is null.
QImage JoinAlpha(const QImage& rgb888, const QImage& alpha);

}  // namespace lumvault
