// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG coefficients of a 12-megapixel 4:2:0 photograph stand-in (4000 x 3000, quality 90):
// reading and writing them, sequential and progressive, UERD costs for all three components,
// and for comparison the decoding of the same file to pixels. Each reports the memory it added
// at its peak ("peak_MiB", above what the process held before). Blocks of a megabyte or more
// are always mapped afresh and given back when freed, as in a program that reads one picture:
// otherwise the heap would keep the last benchmark's memory, hiding the next one's peak and the
// cost of touching new pages.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/cover_picture.h"
#include "bench/peak_memory.h"
#include "container/adaptive/uerd_costs.h"
#include "picture/raster/jpeg_coefficients.h"
#include "picture/raster/jpeg_reader.h"

namespace lumvault::bench {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

[[noreturn]] void Stop(const char* why) {
    std::fprintf(stderr, "JPEG benchmark: %s\n", why);
    std::exit(1);
}

// The covers, made once: the sequential file by Qt's JPEG writer (libjpeg's usual 4:2:0), the
// progressive one by our writer from its coefficients.
struct Covers {
    QTemporaryDir Dir;
    QString Sequential, Progressive, Output;

    Covers() {
        if (!Dir.isValid()) Stop("no temporary folder");
        Sequential = Dir.filePath(QStringLiteral("cover.jpg"));
        Progressive = Dir.filePath(QStringLiteral("progressive.jpg"));
        Output = Dir.filePath(QStringLiteral("out.jpg"));
        QImageWriter writer(Sequential, "jpeg");
        writer.setQuality(90);
        if (!writer.write(MakeCover(kWidth, kHeight))) Stop("the cover cannot be written");
        JpegCoefficients c = ReadJpegCoefficients(Sequential);
        if (c.Components.size() != 3 || c.Components[0].HorizontalSampling != 2 ||
            c.Components[0].VerticalSampling != 2 || c.Components[1].HorizontalSampling != 1) {
            Stop("the cover is not 4:2:0");
        }
        c.Progressive = true;
        WriteJpegCoefficients(c, Progressive);
        std::fprintf(stderr, "covers: sequential %lld bytes, progressive %lld bytes\n",
                     static_cast<long long>(QFileInfo(Sequential).size()),
                     static_cast<long long>(QFileInfo(Progressive).size()));
    }
};

const Covers& TheCovers() {
    static const Covers covers;
    return covers;
}

// Runs work once per iteration and reports the memory its first run added at the peak.
template <typename Work>
void Measure(benchmark::State& state, Work work) {
    const double before = ResidentMemoryMiB();
    ResetPeakMemory();
    bool first = true;
    for (auto _ : state) {
        work();
        if (first) {
            state.counters["peak_MiB"] = PeakMemoryMiB() - before;
            first = false;
        }
    }
    state.counters["Mpx/s"] = benchmark::Counter(
        static_cast<double>(kWidth) * kHeight * 1e-6 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_ReadCoefficients(benchmark::State& state, bool progressive) {
    const Covers& covers = TheCovers();
    const QString& path = progressive ? covers.Progressive : covers.Sequential;
    Measure(state, [&] {
        const JpegCoefficients c = ReadJpegCoefficients(path);
        benchmark::DoNotOptimize(c.Components[0].Coefficients.data());
    });
}

void BM_WriteCoefficients(benchmark::State& state, bool progressive) {
    const Covers& covers = TheCovers();
    const JpegCoefficients c =
        ReadJpegCoefficients(progressive ? covers.Progressive : covers.Sequential);
    Measure(state, [&] { WriteJpegCoefficients(c, covers.Output); });
}

void BM_UerdCosts(benchmark::State& state) {
    const JpegCoefficients c = ReadJpegCoefficients(TheCovers().Sequential);
    std::vector<std::vector<float>> costs;
    for (const JpegComponent& component : c.Components) {
        costs.emplace_back(component.Coefficients.size());
    }
    Measure(state, [&] {
        for (std::size_t i = 0; i < c.Components.size(); ++i) {
            const JpegComponent& component = c.Components[i];
            UerdCosts(component.Coefficients, component.WidthInBlocks, component.HeightInBlocks,
                      component.Quant, costs[i]);
        }
        benchmark::DoNotOptimize(costs[0].data());
    });
}

void BM_DecodePixels(benchmark::State& state) {
    const QString& path = TheCovers().Sequential;
    Measure(state, [&] {
        const CoverPicture cover = DecodeJpegFile(path);
        benchmark::DoNotOptimize(cover.Bitmap.constBits());
    });
}

BENCHMARK_CAPTURE(BM_ReadCoefficients, sequential, false)
    ->Name("jpeg/read-coefficients-12mpx-420")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadCoefficients, progressive, true)
    ->Name("jpeg/read-coefficients-12mpx-420-progressive")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteCoefficients, sequential, false)
    ->Name("jpeg/write-coefficients-12mpx-420")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteCoefficients, progressive, true)
    ->Name("jpeg/write-coefficients-12mpx-420-progressive")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UerdCosts)->Name("jpeg/uerd-costs-12mpx-420")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePixels)->Name("jpeg/decode-pixels-12mpx-420")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumvault::bench

int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
