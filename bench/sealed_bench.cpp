// SPDX-License-Identifier: GPL-2.0-or-later
// The sealed container on a 12-megapixel picture (4000 x 3000) with a 1 MiB file: the Argon2id
// key derivation, then hiding and revealing without it in version 2 (the one every hide writes)
// and in version 1 (one bit a sample, for comparison), each with its time and peak resident
// memory. The aims: version 2 hides within the Argon2id time plus 3 s and reveals within it plus
// 1 s, and memory stays within the bitmap + 2 x the file + 300 MiB (and the bitmap's copy the
// benchmark keeps to start version 1 from). Run on an idle machine for
// figures worth keeping.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_keys.h"

namespace lumvault::bench {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr std::size_t kFileBytes = std::size_t{1} << 20;
constexpr double kMiB = 1024.0 * 1024.0;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process, which a busy machine stretches less than the clock.
double ProcessorSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Phase {
    double Seconds = 0;
    double ProcessorSeconds = 0;
    double PeakMiB = 0;
};

template <typename Work>
Phase Measure(Work&& work) {
    ResetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = ProcessorSeconds();
    work();
    return {SecondsSince(start), ProcessorSeconds() - processorStart, PeakMemoryMiB()};
}

int Run() {
    // A grainy gradient: the pixel values do not change the work, only the memory they take.
    std::vector<std::uint8_t> bitmap(3 * static_cast<std::size_t>(kWidth) * kHeight);
    std::minstd_rand grain(1);
    for (std::size_t s = 0; s < bitmap.size(); ++s) {
        bitmap[s] = static_cast<std::uint8_t>((s / 3 % kWidth) * 200 / kWidth + grain() % 16);
    }
    std::vector<std::uint8_t> file(kFileBytes);
    for (auto& b : file) b = static_cast<std::uint8_t>(grain());
    const PixelRows rows{bitmap.data(), 3 * static_cast<std::ptrdiff_t>(kWidth), kWidth, kHeight};
    const ConstPixelRows view{rows.Data, rows.Stride, rows.Width, rows.Height};
    // The cover again, to start version 1 from: the bound counts it with the bitmap.
    const std::vector<std::uint8_t> cover = bitmap;
    const double baseMiB = ResidentMemoryMiB();
    const std::string password = "correct horse battery staple";

    SealedSalt salt{};
    SealedKeys keys;
    const Phase derive = Measure([&] {
        salt = RandomSealedSalt();
        keys = DeriveSealedKeys(password, salt);
    });
    const Phase hide = Measure([&] {
        SealFileWithKeys(rows, SealedInput{"payload.bin", 0, 0, file}, salt, keys);
    });
    bool same = false;
    const Phase reveal = Measure([&] {
        const auto found = OpenSealedFileWithKeys(view, keys);
        same = found && found->Bytes == file;
    });
    const Phase whole = Measure([&] {
        const auto found = OpenSealedFile(view, password);
        same = same && found && found->Bytes == file;
    });
    std::size_t changed = 0;
    for (std::size_t s = 0; s < bitmap.size(); ++s) changed += bitmap[s] != cover[s];
    std::copy(cover.begin(), cover.end(), bitmap.begin());
    const Phase hideFirst = Measure([&] {
        SealScatteredFileWithKeys(rows, SealedInput{"payload.bin", 0, 0, file}, salt, keys);
    });
    std::size_t changedFirst = 0;
    for (std::size_t s = 0; s < bitmap.size(); ++s) changedFirst += bitmap[s] != cover[s];
    const Phase revealFirst = Measure([&] {
        const auto found = OpenSealedFileWithKeys(view, keys);
        same = same && found && found->Bytes == file;
    });
    if (!same) {
        std::fprintf(stderr, "the revealed file differs from the hidden one\n");
        return 1;
    }

    const double bitmapMiB = static_cast<double>(bitmap.size()) / kMiB;
    const double boundMiB = 2 * bitmapMiB + 2 * static_cast<double>(kFileBytes) / kMiB + 300;
    std::printf("sealed container, %d x %d picture, %zu KiB file\n", kWidth, kHeight,
                kFileBytes / 1024);
    std::printf("%-28s %9s %14s %10s\n", "phase", "seconds", "processor s", "peak MiB");
    const auto row = [](const char* name, const Phase& phase) {
        std::printf("%-28s %9.3f %14.3f %10.1f\n", name, phase.Seconds, phase.ProcessorSeconds,
                    phase.PeakMiB);
    };
    row("Argon2id key derivation", derive);
    row("v2 hide without derivation", hide);
    row("v2 reveal without derivation", reveal);
    row("v2 reveal from the password", whole);
    row("v1 hide without derivation", hideFirst);
    row("v1 reveal without derivation", revealFirst);
    std::printf("samples changed: version 2 %zu, version 1 %zu\n", changed, changedFirst);
    std::printf("resident before the work: %.1f MiB (bitmap %.1f MiB, file %.1f MiB)\n", baseMiB,
                bitmapMiB, static_cast<double>(kFileBytes) / kMiB);
    const bool fast = hide.Seconds <= 3.0 && reveal.Seconds <= 1.0;
    const double peak = std::max({derive.PeakMiB, hide.PeakMiB, reveal.PeakMiB, whole.PeakMiB,
                                  hideFirst.PeakMiB, revealFirst.PeakMiB});
    std::printf("aim: v2 hide within Argon2id + 3 s, reveal + 1 s: %s\n", fast ? "met" : "NOT met");
    std::printf("aim: peak %.1f MiB within %.1f MiB (2 x bitmap + 2 x file + 300): %s\n", peak,
                boundMiB, peak <= boundMiB ? "met" : "NOT met");
    return 0;
}

}  // namespace
}  // namespace lumvault::bench

int main() {
    return lumvault::bench::Run();
}
