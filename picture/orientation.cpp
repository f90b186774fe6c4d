// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/orientation.h"

#include <cstring>
#include <stdexcept>

namespace lumvault {
namespace {

constexpr std::uint16_t kOrientationTag = 274;
constexpr std::uint16_t kShortType = 3;

// Reads numbers in the byte order the header declares, from memory it does not own. U16 and U32 do
// not check bounds; the caller asks Has first.
class TiffBytes final {
  public:
    TiffBytes(const std::uint8_t* bytes, std::size_t size, bool littleEndian)
        : bytes_(bytes), size_(size), little_(littleEndian) {}
    // Comparing with size_ - at avoids the overflow at + count could have, and the first test
    // keeps that subtraction from wrapping. With 10 bytes, 2 at offset 8 fit and 3 do not.
    bool Has(std::size_t at, std::size_t count) const { return at <= size_ && count <= size_ - at; }
    std::uint16_t U16(std::size_t at) const {
        // The bytes 12 01 (hexadecimal) read as 0x0112 = 274 in little-endian order; big-endian
        // data stores them as 01 12.
        return little_ ? static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8)
                       : static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
    }
    std::uint32_t U32(std::size_t at) const {
        const std::uint32_t first = U16(at);
        const std::uint32_t second = U16(at + 2);
        return little_ ? first | second << 16 : first << 16 | second;
    }

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    bool little_;
};

}  // namespace

// Gives 1, the orientation that needs no turning, for whatever is missing, damaged or out of
// range, so callers need no error path.
int ExifOrientation(const std::uint8_t* exif, std::size_t size) {
    // Eight bytes hold the byte order, the mark 42 and the directory's offset, so the reads up to
    // U32(4) stay in bounds.
    if (exif == nullptr || size < 8) return 1;
    const bool little = exif[0] == 'I' && exif[1] == 'I';
    if (!little && !(exif[0] == 'M' && exif[1] == 'M')) return 1;
    const TiffBytes bytes(exif, size, little);
    if (bytes.U16(2) != 42) return 1;
    const std::size_t directory = bytes.U32(4);
    if (!bytes.Has(directory, 2)) return 1;
    const std::size_t entries = bytes.U16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow a 2-byte count: with the directory at 8, they start at 10,
        // 22, 34.
        const std::size_t entry = directory + 2 + 12 * i;
        if (!bytes.Has(entry, 12)) return 1;
        if (bytes.U16(entry) != kOrientationTag) continue;
        // The first orientation entry decides; one of another type or count ends the search with
        // 1.
        if (bytes.U16(entry + 2) != kShortType || bytes.U32(entry + 4) != 1) return 1;
        const int orientation = bytes.U16(entry + 8);  // a single short sits left-justified
        return orientation >= 1 && orientation <= 8 ? orientation : 1;
    }
    return 1;
}

QImage TurnUpright(const QImage& image, int orientation) {
    if (orientation < 2 || orientation > 8 || image.isNull()) return image;
    const int pixelBytes = image.depth() / 8;
    // Pixels are copied as whole bytes, so their size must be one this function was written for.
    if (image.depth() != 8 && image.depth() != 24) {
        throw std::invalid_argument("TurnUpright takes pictures of 8 or 24 bits a pixel");
    }
    const int w = image.width();
    const int h = image.height();
    // Orientations 5 to 8 exchange rows and columns, so width and height change places.
    const bool swapped = orientation >= 5;
    QImage upright(swapped ? h : w, swapped ? w : h, image.format());
    if (upright.isNull()) return upright;
    // For each upright pixel (x, y), the stored pixel it comes from.
    const auto source = [&](int x, int y, int& sx, int& sy) {
        // For 6 with a stored picture 4 wide and 3 high, upright (0, 0) comes from stored (0, 2),
        // the bottom left corner: a quarter turn clockwise.
        switch (orientation) {
            case 2:
                sx = w - 1 - x;
                sy = y;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sx = x;
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            // Only 8 gets here, as the range was checked on entry: a quarter turn anticlockwise.
            default:
                sx = w - 1 - y;
                sy = x;
                break;  // 8
        }
    };
    for (int y = 0; y < upright.height(); ++y) {
        // Fetched for each row, because QImage pads rows to a multiple of four bytes.
        std::uint8_t* out = upright.scanLine(y);
        for (int x = 0; x < upright.width(); ++x, out += pixelBytes) {
            int sx = 0;
            int sy = 0;
            source(x, y, sx, sy);
            std::memcpy(out, image.constScanLine(sy) + std::size_t(sx) * pixelBytes, pixelBytes);
        }
    }
    return upright;
}

}  // namespace lumvault
