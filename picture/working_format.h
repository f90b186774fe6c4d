#pragma once
// Conversion of any decoded picture to the 24-bit working format.
#include <QImage>

namespace lumvault {

// A QImage::Format_RGB888 copy of image. Colours are taken as they are stored: an alpha channel
// is dropped, never blended against a background, so a 32-bit picture simply loses its fourth
// byte (premultiplied pictures keep their premultiplied colours). Returns a null image when
// Qt cannot allocate the copy.
QImage ToWorkingFormat(const QImage& image);

}  // namespace lumvault
