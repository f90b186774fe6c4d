// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pictures whose every pixel is grey: the savers write them as grey, and hiding can keep them
// so, since a grey picture that gains colour gives itself away.
#include <QByteArray>
#include <QImage>

namespace lumvault {

// Whether every pixel has equal red, green and blue. The picture must be QImage::Format_RGB888
// (std::invalid_argument otherwise); a null picture has no pixel that is not grey. A colour
// picture usually shows itself in its first row; an all-grey one of 12 megapixels is read
// whole in a few milliseconds.
bool IsAllGrey(const QImage& rgb888);

// Whether the PNG and TIFF writers store the picture as grey samples: every pixel is grey and
// the colour profile, if any, is one for grey. A grey file with a profile for colours is
// malformed, and readers drop the profile (libpng refuses it), so such a picture stays in
// colour.
bool SavesAsGrey(const QImage& rgb888, const QByteArray& iccProfile);

}  // namespace lumvault
