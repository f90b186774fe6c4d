// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/working_bitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

#include "platform/processors.h"

namespace lumvault {
namespace {

// Transparent huge pages are 2 MiB on x86-64 and arm64; smaller bitmaps gain nothing from them.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Below this the kernel clears the pages in a few milliseconds; a thread would cost more.
constexpr std::size_t kWarmBytes = std::size_t{16} << 20;

// The kernel clears every fresh page when it is first written, about a third of the time a
// decoder spends on a large picture. A second thread asks for the pages ahead of the decoder,
// which fills the bitmap from the top down, so the clearing runs beside the decoding. It only
// faults pages in: the memory's content is not touched, and a page the decoder reaches first
// is simply skipped.
struct BitmapMemory {
    void* Pixels = nullptr;
    std::jthread Warmer;
};

void WarmPages(const std::stop_token& stop, std::uint8_t* pixels, std::size_t bytes) {
    for (std::size_t done = 0; done < bytes && !stop.stop_requested(); done += kHugePage) {
        // Kernels before 5.14 know no MADV_POPULATE_WRITE; the decoder then faults alone.
        if (::madvise(pixels + done, std::min(kHugePage, bytes - done), MADV_POPULATE_WRITE) != 0) {
            return;
        }
    }
}

// The warmer is stopped and joined before the memory goes back.
void FreeBitmap(void* info) {
    auto* memory = static_cast<BitmapMemory*>(info);
    memory->Warmer = {};
    std::free(memory->Pixels);
    delete memory;
}

}  // namespace

QImage NewWorkingBitmap(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const std::int64_t bytesPerLine = (std::int64_t{width} * 3 + 3) & ~std::int64_t{3};
    const auto bytes = static_cast<std::size_t>(bytesPerLine * height);
    if (bytes < kHugePage) return QImage(width, height, QImage::Format_RGB888);
    // Aligned to a huge page and a whole number of them, so every part can be one.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    auto* memory = new (std::nothrow) BitmapMemory;
    if (memory == nullptr) return {};
    memory->Pixels = std::aligned_alloc(kHugePage, rounded);
    if (memory->Pixels == nullptr) {
        delete memory;
        return {};
    }
    // Only advice: where the system offers no huge pages the bitmap is simply faulted in as usual.
    ::madvise(memory->Pixels, rounded, MADV_HUGEPAGE);
    if (bytes >= kWarmBytes && UsableProcessors() > 1) {
        try {
            memory->Warmer =
                std::jthread(WarmPages, static_cast<std::uint8_t*>(memory->Pixels), bytes);
        } catch (const std::system_error&) {
            // No thread to spare: the decoder faults the pages in itself.
        }
    }
    QImage image(static_cast<uchar*>(memory->Pixels), width, height,
                 static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB888, FreeBitmap, memory);
    if (image.isNull()) FreeBitmap(memory);
    return image;
}

}  // namespace lumvault
