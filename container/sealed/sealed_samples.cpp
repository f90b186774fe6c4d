// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_samples.h"

namespace lumvault {

bool IsAllGrey(ConstPixelRows picture) {
    for (int y = 0; y < picture.Height; ++y) {
        const std::uint8_t* p = picture.Data + y * picture.Stride;
        // Differences gathered over the row without a branch a pixel, so the loop vectorises.
        unsigned differ = 0;
        for (int x = 0; x < picture.Width; ++x, p += 3) differ |= (p[0] ^ p[1]) | (p[0] ^ p[2]);
        if (differ != 0) return false;
    }
    return true;
}

}  // namespace lumvault
