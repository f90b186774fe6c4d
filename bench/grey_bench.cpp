// SPDX-License-Identifier: GPL-2.0-or-later
// IsAllGrey on a 4000 x 3000 picture whose every pixel is grey, the case that reads it whole.
// Target: well under 50 ms, since saving and hiding each ask it once.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdint>

#include "picture/grey_pixels.h"

namespace {

void BM_IsAllGrey12Mpx(benchmark::State& state) {
    QImage picture(4000, 3000, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* p = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 7 + y);
        }
    }
    for (auto _ : state) {
        if (!lumvault::IsAllGrey(picture)) state.SkipWithError("the grey picture was not grey");
    }
    state.SetBytesProcessed(state.iterations() * picture.sizeInBytes());
}

BENCHMARK(BM_IsAllGrey12Mpx)->Name("grey/all-grey-12Mpx")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
