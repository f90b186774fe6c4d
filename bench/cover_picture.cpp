// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/cover_picture.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace lumvault::bench {

// Fills the picture with red rising to the right, green rising downwards and blue changing in
// 16-pixel squares, and adds one noise value from -8 to 8 to all three channels of a pixel.
// Clamping stops the noise wrapping round at 0 and 255.
QImage MakeCover(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    std::minstd_rand grain(2718);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.scanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int noise = static_cast<int>(grain() % 17) - 8;
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(((x ^ y) >> 4 & 0xFF) + noise, 0, 255));
        }
    }
    return image;
}

}  // namespace lumvault::bench
