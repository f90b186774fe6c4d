// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the sealed container counts a picture's samples. A colour picture has three a pixel,
// sample s being channel s mod 3 (0 red, 1 green, 2 blue) of pixel s div 3. A grey picture,
// every pixel with red = green = blue, has one a pixel, sample s being pixel s: a change moves
// its three channels together, so the picture stays grey. Pixels are numbered y x width + x.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/grey_rows.h"
#include "platform/pixel_rows.h"

namespace lumvault {

class SampleLayout {
  public:
    SampleLayout(int width, int height, std::ptrdiff_t stride, bool grey)
        : grey_(grey),
          stride_(stride),
          rowSamples_(
              std::max<std::uint64_t>(1, static_cast<std::uint64_t>(width) * (grey ? 1 : 3))),
          perRow_(1.0 / static_cast<double>(rowSamples_)),
          count_(static_cast<std::uint64_t>(width) * (grey ? 1 : 3) *
                 static_cast<std::uint64_t>(height)) {}

    // The layout a picture is read and written with: grey when it is all grey.
    static SampleLayout Of(ConstPixelRows picture) {
        return SampleLayout(picture.Width, picture.Height, picture.Stride, IsAllGrey(picture));
    }
    // Three samples a pixel whatever the picture holds (the first version of the format).
    static SampleLayout Colour(ConstPixelRows picture) {
        return SampleLayout(picture.Width, picture.Height, picture.Stride, false);
    }

    bool Grey() const { return grey_; }
    std::uint64_t Count() const { return count_; }
    // The byte of the sample in the rows (a grey sample's red byte), one division a sample.
    std::ptrdiff_t Offset(std::uint64_t sample) const {
        // The row by a multiplication, put right when rounding took it one off: a division of
        // 64 bits costs more than the rest of a sample's position together.
        auto row = static_cast<std::uint64_t>(static_cast<double>(sample) * perRow_);
        std::int64_t column = static_cast<std::int64_t>(sample - row * rowSamples_);
        if (column < 0) {
            --row;
            column += static_cast<std::int64_t>(rowSamples_);
        } else if (column >= static_cast<std::int64_t>(rowSamples_)) {
            ++row;
            column -= static_cast<std::int64_t>(rowSamples_);
        }
        return static_cast<std::ptrdiff_t>(row) * stride_ +
               static_cast<std::ptrdiff_t>(grey_ ? 3 * column : column);
    }
    // Moves the sample at offset by one step (+1 or -1): all three channels of a grey pixel.
    void Step(std::uint8_t* data, std::ptrdiff_t offset, int step) const {
        std::uint8_t* byte = data + offset;
        const auto moved = static_cast<std::uint8_t>(*byte + step);
        byte[0] = moved;
        if (grey_) byte[1] = byte[2] = moved;
    }

  private:
    bool grey_;
    std::ptrdiff_t stride_;
    std::uint64_t rowSamples_;
    double perRow_;
    std::uint64_t count_;
};

}  // namespace lumvault
