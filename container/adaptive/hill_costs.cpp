// SPDX-License-Identifier: GPL-2.0-or-later
// Row by row: each stage keeps the few rows of the one before that it needs in a small ring,
// and the 15 x 15 average is a running sum down every column of running sums along the rows.
// The reciprocals are fixed-point integers, so the running sums add and remove them exactly
// however long the picture, and samples whose averaged residual is zero (cost 1e10) are counted
// in the top bits instead of swamping the others.
#include "container/adaptive/hill_costs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace lumvault {
namespace {

constexpr int kWideRadius = 7;  // the 15 x 15 average
constexpr int kWideArea = (2 * kWideRadius + 1) * (2 * kWideRadius + 1);
constexpr int kMaxResidualSum = 9 * 16 * 255;  // nine residuals of magnitude 16 x 255 at most
constexpr int kFixedBits = 40;                 // reciprocals in units of 2^-40
constexpr int kZeroShift = 56;                 // at most 225 zero counts above 225 x 9 x 2^40
constexpr double kEpsilon = 1e-10;

// Index i of a row or column of n, mirrored at both ends and again as often as a short picture
// needs.
int Mirror(int i, int n) {
    const int period = 2 * n;
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - 1 - i;
}

// row[0..width) into out[radius .. radius + width), mirrored into the radius entries each side.
template <typename T>
void PadMirrored(int width, int radius, T* out) {
    for (int i = 0; i < radius; ++i) {
        out[i] = out[radius + Mirror(i - radius, width)];
        out[radius + width + i] = out[radius + Mirror(width + i, width)];
    }
}

// Entry s: 1 / (s / 9) in fixed point for a residual sum s over 3 x 3, entry 0 one zero count.
// For s >= 1 the epsilon is far below float precision.
const std::vector<std::uint64_t>& Reciprocals() {
    static const std::vector<std::uint64_t> table = [] {
        std::vector<std::uint64_t> t(kMaxResidualSum + 1);
        t[0] = std::uint64_t{1} << kZeroShift;
        for (int s = 1; s <= kMaxResidualSum; ++s) {
            t[s] = static_cast<std::uint64_t>(std::llround(std::ldexp(9.0 / s, kFixedBits)));
        }
        return t;
    }();
    return table;
}

// Rows of one stage by row number, filled on demand into a few slots. A pointer stays valid
// until a row that falls into the same slot is asked for.
template <typename T>
class RowRing {
  public:
    RowRing(int slots, int width)
        : tags_(static_cast<std::size_t>(slots), -1),
          rows_(static_cast<std::size_t>(slots) * width),
          width_(static_cast<std::size_t>(width)) {}

    template <typename Fill>
    const T* Get(int row, Fill&& fill) {
        const std::size_t slot = static_cast<std::size_t>(row) % tags_.size();
        T* out = rows_.data() + slot * width_;
        if (tags_[slot] != row) {
            fill(row, out);
            tags_[slot] = row;
        }
        return out;
    }

  private:
    std::vector<int> tags_;
    std::vector<T> rows_;
    std::size_t width_;
};

class HillPlane {
  public:
    HillPlane(const std::uint8_t* plane, std::ptrdiff_t rowStride, int sampleStep, int width,
              int height)
        : plane_(plane),
          stride_(rowStride),
          step_(sampleStep),
          width_(width),
          height_(height),
          samples_(static_cast<std::size_t>(width) + 2),
          sums_(static_cast<std::size_t>(width) + 2),
          reciprocals_(static_cast<std::size_t>(width) + 2 * kWideRadius),
          curvature_(4, width),
          residual_(4, width),
          wide_(16, width) {}

    void Run(float* costs);

  private:
    const std::uint8_t* Sample(int x, int y) const {
        return plane_ + y * stride_ + static_cast<std::ptrdiff_t>(x) * step_;
    }
    const std::int16_t* Curvature(int row);
    const std::uint16_t* Residual(int row);
    const std::uint64_t* Wide(int row);
    void WriteCosts(const std::uint64_t* column, float* costs) const;
    void MarkWet(int y, float* costs) const;

    const std::uint8_t* plane_;
    std::ptrdiff_t stride_;
    int step_, width_, height_;
    std::vector<std::uint8_t> samples_;
    std::vector<std::uint16_t> sums_;
    std::vector<std::uint64_t> reciprocals_;
    RowRing<std::int16_t> curvature_;
    RowRing<std::uint16_t> residual_;
    RowRing<std::uint64_t> wide_;
};

// The second difference along row y: the high-pass filter is its product with the one down the
// columns.
const std::int16_t* HillPlane::Curvature(int row) {
    return curvature_.Get(row, [this](int y, std::int16_t* out) {
        std::uint8_t* s = samples_.data();
        const std::uint8_t* in = Sample(0, y);
        for (int x = 0; x < width_; ++x) s[1 + x] = in[static_cast<std::ptrdiff_t>(x) * step_];
        PadMirrored(width_, 1, s);
        for (int x = 0; x < width_; ++x) {
            out[x] = static_cast<std::int16_t>(s[x] - 2 * s[x + 1] + s[x + 2]);
        }
    });
}

// |residual| of row y: the second difference down the columns of the row curvatures.
const std::uint16_t* HillPlane::Residual(int row) {
    return residual_.Get(row, [this](int y, std::uint16_t* out) {
        const std::int16_t* above = Curvature(Mirror(y - 1, height_));
        const std::int16_t* here = Curvature(y);
        const std::int16_t* below = Curvature(Mirror(y + 1, height_));
        for (int x = 0; x < width_; ++x) {
            const int r = above[x] - 2 * here[x] + below[x];
            out[x] = static_cast<std::uint16_t>(r < 0 ? -r : r);
        }
    });
}

// Row y of the reciprocals of the 3 x 3 residual sums, summed over 15 along the row.
const std::uint64_t* HillPlane::Wide(int row) {
    return wide_.Get(row, [this](int y, std::uint64_t* out) {
        const std::uint16_t* above = Residual(Mirror(y - 1, height_));
        const std::uint16_t* here = Residual(y);
        const std::uint16_t* below = Residual(Mirror(y + 1, height_));
        std::uint16_t* sums = sums_.data();
        for (int x = 0; x < width_; ++x) sums[1 + x] = above[x] + here[x] + below[x];
        PadMirrored(width_, 1, sums);
        const std::uint64_t* table = Reciprocals().data();
        std::uint64_t* r = reciprocals_.data();
        for (int x = 0; x < width_; ++x) {
            r[kWideRadius + x] = table[sums[x] + sums[x + 1] + sums[x + 2]];
        }
        PadMirrored(width_, kWideRadius, r);
        std::uint64_t total = 0;
        for (int i = 0; i < 2 * kWideRadius; ++i) total += r[i];
        for (int x = 0; x < width_; ++x) {
            total += r[x + 2 * kWideRadius];
            out[x] = total;
            total -= r[x];
        }
    });
}

void HillPlane::WriteCosts(const std::uint64_t* column, float* costs) const {
    constexpr double kZeroUnit = 1.0 / kEpsilon / kWideArea;
    const double fixedUnit = std::ldexp(1.0, -kFixedBits) / kWideArea;
    constexpr std::uint64_t kFixedMask = (std::uint64_t{1} << kZeroShift) - 1;
    for (int x = 0; x < width_; ++x) {
        const std::uint64_t v = column[x];
        costs[x] = static_cast<float>(
            static_cast<double>(static_cast<int>(v >> kZeroShift)) * kZeroUnit +
            static_cast<double>(static_cast<std::int64_t>(v & kFixedMask)) * fixedUnit);
    }
}

// A 0 or 255 whose neighbours in the picture all match it. Rows and columns past the edge are
// taken as the edge itself, which adds only samples already compared.
void HillPlane::MarkWet(int y, float* costs) const {
    const std::uint8_t* rows[3] = {Sample(0, std::max(y - 1, 0)), Sample(0, y),
                                   Sample(0, std::min(y + 1, height_ - 1))};
    for (int x = 0; x < width_; ++x) {
        const std::uint8_t v = rows[1][static_cast<std::ptrdiff_t>(x) * step_];
        if (v != 0 && v != 255) continue;
        const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(std::max(x - 1, 0)) * step_;
        const std::ptrdiff_t right =
            static_cast<std::ptrdiff_t>(std::min(x + 1, width_ - 1)) * step_;
        bool plateau = true;
        for (const std::uint8_t* row : rows) {
            plateau = plateau && row[left] == v &&
                      row[static_cast<std::ptrdiff_t>(x) * step_] == v && row[right] == v;
        }
        if (plateau) costs[x] = std::numeric_limits<float>::infinity();
    }
}

void HillPlane::Run(float* costs) {
    std::vector<std::uint64_t> column(static_cast<std::size_t>(width_), 0);
    for (int d = -kWideRadius; d <= kWideRadius; ++d) {
        const std::uint64_t* row = Wide(Mirror(d, height_));
        for (int x = 0; x < width_; ++x) column[x] += row[x];
    }
    for (int y = 0; y < height_; ++y) {
        if (y > 0) {
            // One row leaves the window and one enters; each is used before the next is asked
            // for, so they may share a slot.
            const std::uint64_t* gone = Wide(Mirror(y - 1 - kWideRadius, height_));
            for (int x = 0; x < width_; ++x) column[x] -= gone[x];
            const std::uint64_t* come = Wide(Mirror(y + kWideRadius, height_));
            for (int x = 0; x < width_; ++x) column[x] += come[x];
        }
        float* out = costs + static_cast<std::ptrdiff_t>(y) * width_;
        WriteCosts(column.data(), out);
        MarkWet(y, out);
    }
}

}  // namespace

void HillCosts(const std::uint8_t* plane, std::ptrdiff_t rowStride, int sampleStep, int width,
               int height, float* costs) {
    if (sampleStep < 1) throw std::invalid_argument("a plane needs a sample step of 1 or more");
    if (width <= 0 || height <= 0) return;
    HillPlane(plane, rowStride, sampleStep, width, height).Run(costs);
}

}  // namespace lumvault
