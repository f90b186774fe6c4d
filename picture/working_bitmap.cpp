#include "picture/working_bitmap.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace lumvault {
namespace {

// Transparent huge pages are 2 MiB on x86-64 and arm64; smaller bitmaps gain nothing from them.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void FreeBitmap(void* memory) {
    std::free(memory);
}

}  // namespace

QImage NewWorkingBitmap(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const std::int64_t bytesPerLine = (std::int64_t{width} * 3 + 3) & ~std::int64_t{3};
    const auto bytes = static_cast<std::size_t>(bytesPerLine * height);
    if (bytes < kHugePage) return QImage(width, height, QImage::Format_RGB888);
    // Aligned to a huge page and a whole number of them, so every part can be one.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (memory == nullptr) return {};
    // Only advice: where the system offers no huge pages the bitmap is simply faulted in as usual.
    ::madvise(memory, rounded, MADV_HUGEPAGE);
    QImage image(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(bytesPerLine),
                 QImage::Format_RGB888, FreeBitmap, memory);
    if (image.isNull()) std::free(memory);
    return image;
}

}  // namespace lumvault
