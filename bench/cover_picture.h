// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The benchmarks' cover: a picture that compresses about as hard as a photograph.
#include <QImage>

namespace lumvault::bench {

// Smooth light and colour with fine grain, 24-bit RGB; the same pixels every time.
QImage MakeCover(int width, int height);

}  // namespace lumvault::bench
