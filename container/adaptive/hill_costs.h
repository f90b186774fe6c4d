// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// HILL costs (Li, Wang, Huang and Li 2014): what changing each sample of a picture plane by one
// costs, low in texture and high in smooth areas. The residual of the 3 x 3 high-pass filter
// [-1 2 -1; 2 -4 2; -1 2 -1], its magnitude averaged over 3 x 3, and the reciprocal of that
// (plus 1e-10) averaged over 15 x 15; every filter pads the picture by mirroring it at its edges
// (..., b, a | a, b, ...). Clipped plateaus are wet: a sample of 0 or 255 whose neighbours in the
// picture all hold its value costs +infinity, since changing it would stand out.
#include <cstddef>
#include <cstdint>

namespace lumvault {

// The costs of the plane's width x height samples into costs[y * width + x]; sample (x, y) is
// plane[y * rowStride + x * sampleStep], so one channel of interleaved RGB rows is read with a
// step of 3. Memory beside the costs: some tens of rows. A sampleStep below 1 throws
// std::invalid_argument; an empty picture writes nothing.
void HillCosts(const std::uint8_t* plane, std::ptrdiff_t rowStride, int sampleStep, int width,
               int height, float* costs);

}  // namespace lumvault
