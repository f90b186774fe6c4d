// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sample_costs.h"

#include <algorithm>

#include "container/adaptive/hill_costs.h"

namespace lumvault {
namespace {

// One plane of the picture: channel `channel` of every pixel.
struct Plane {
    // Pixels are stored as three interleaved bytes, while Stride is the distance in bytes from one
    // row to the next.
    ConstPixelRows Rows;
    int Channel;

    std::uint8_t At(int x, int y) const { return Rows.Data[y * Rows.Stride + 3 * x + Channel]; }

    // The window is cut at the picture's edges, so a corner pixel is judged by three neighbours
    // and an edge pixel by five. A value of 1 to 254 returns at once, which keeps the scan cheap.
    bool OnClippedPlateau(int x, int y) const {
        const std::uint8_t value = At(x, y);
        if (value != 0 && value != 255) return false;
        for (int ny = std::max(0, y - 1); ny <= std::min(Rows.Height - 1, y + 1); ++ny) {
            for (int nx = std::max(0, x - 1); nx <= std::min(Rows.Width - 1, x + 1); ++nx) {
                if (At(nx, ny) != value) return false;
            }
        }
        return true;
    }
};

int PlaneCount(const SampleLayout& layout) {
    return layout.Grey() ? 1 : 3;
}

// The first pixel that is not grey, or -1.
std::int64_t FirstColouredPixel(ConstPixelRows picture) {
    for (int y = 0; y < picture.Height; ++y) {
        const std::uint8_t* p = picture.Data + y * picture.Stride;
        for (int x = 0; x < picture.Width; ++x, p += 3) {
            if (p[0] != p[1] || p[0] != p[2]) return std::int64_t{y} * picture.Width + x;
        }
    }
    return -1;
}

}  // namespace

SampleCosts::SampleCosts(ConstPixelRows picture, const SampleLayout& layout) {
    costs_.resize(layout.Count());
    const int planes = PlaneCount(layout);
    const std::size_t pixels = static_cast<std::size_t>(picture.Width) * picture.Height;
    // With one plane the costs go straight into costs_. With three, each plane is costed on its
    // own in this buffer and then spread to every third place: pixel 5 in channel 2 lands at 3 * 5
    // + 2 = 17.
    std::vector<float> plane(planes == 1 ? 0 : pixels);
    for (int c = 0; c < planes; ++c) {
        float* out = planes == 1 ? costs_.data() : plane.data();
        HillCosts(picture.Data + c, picture.Stride, 3, picture.Width, picture.Height, out);
        if (planes == 1) break;
        for (std::size_t p = 0; p < pixels; ++p)
            costs_[3 * p + static_cast<std::size_t>(c)] = out[p];
    }
    if (!layout.Grey()) {
        const std::int64_t coloured = FirstColouredPixel(picture);
        if (coloured >= 0) {
            // This must follow the loop above, which would overwrite the wet costs. A first
            // coloured pixel with index 10 makes samples 30, 31 and 32 wet.
            guarded_ = 3 * static_cast<std::uint64_t>(coloured);
            guardedCount_ = 3;
            std::fill_n(costs_.begin() + 3 * coloured, 3, kWetCost);
        }
    }
}

std::uint64_t CountChangeableSamples(ConstPixelRows picture, const SampleLayout& layout) {
    std::uint64_t wet = 0;
    for (int c = 0; c < PlaneCount(layout); ++c) {
        const Plane plane{picture, c};
        for (int y = 0; y < picture.Height; ++y) {
            for (int x = 0; x < picture.Width; ++x) wet += plane.OnClippedPlateau(x, y) ? 1 : 0;
        }
    }
    if (!layout.Grey() && FirstColouredPixel(picture) >= 0) wet += 3;
    // The min keeps the unsigned difference from wrapping: the result is 0 at the least.
    return layout.Count() - std::min(wet, layout.Count());
}

}  // namespace lumvault
