// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whether a picture's pixels are all grey: the savers then write grey samples, and the sealed
// container keeps such a picture grey, since a grey picture that gains colour gives itself
// away.
#include "platform/pixel_rows.h"

namespace lumvault {

// Whether every pixel has equal red, green and blue; a picture without pixels has none that is
// not. A colour picture usually shows itself in its first row; an all-grey one of 12
// megapixels is read whole in a few milliseconds.
bool IsAllGrey(ConstPixelRows picture);

}  // namespace lumvault
