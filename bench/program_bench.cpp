// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program's work on a large picture: a 10 MiB file hidden in a 6000 x 4000 JPEG cover
// with the default cipher and mode and saved as TIFF with LZW, then revealed again. Each run is
// broken into its phases, with the time and the peak resident memory of each. Hiding is run
// twice: phase after phase, and as lumvault-cli runs it, encrypting while the cover decodes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_flags.h"
#include "bench/cover_picture.h"
#include "bench/peak_memory.h"
#include "bench/result_collector.h"
#include "container/hidden_file.h"
#include "container/work_beside.h"
#include "crypto/cipher_manager.h"
#include "crypto/cipher_registry.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "picture/pixel_rows.h"
#include "platform/safe_file.h"

namespace lumvault::bench {
namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr std::size_t kPayloadBytes = std::size_t{10} << 20;
constexpr double kMiB = 1024.0 * 1024.0;
const char* const kPassword = "correct horse battery staple";

struct Files {
    std::filesystem::path Dir, Cover, Payload, Hidden, Restored;
};

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// One phase after another, each with its own peak of resident memory.
class PhaseClock {
  public:
    struct Phase {
        std::string Name;
        double Seconds;
        double PeakMiB;
    };

    template <class Work>
    void Run(const char* name, Work&& work) {
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        phases_.push_back({name, seconds, PeakMemoryMiB()});
    }

    // A phase timed by the caller, for work that overlaps another phase.
    void Record(const char* name, double seconds) {
        phases_.push_back({name, seconds, PeakMemoryMiB()});
    }

    void Report(benchmark::State& state) const {
        double total = 0, peak = 0;
        for (const Phase& phase : phases_) {
            state.counters[phase.Name + "_ms"] = phase.Seconds * 1e3;
            state.counters[phase.Name + "_MiB"] = phase.PeakMiB;
            total += phase.Seconds;
            peak = std::max(peak, phase.PeakMiB);
        }
        state.counters["peak_MiB"] = peak;
        state.SetIterationTime(total);
    }

  private:
    std::vector<Phase> phases_;
};

void Hide(const Files& files, PhaseClock& clock) {
    QImage image;
    PreparedContainer prepared;
    clock.Run("load", [&] { image = LoadCoverPicture(Q(files.Cover)); });
    clock.Run("encrypt", [&] {
        TCipherManager manager;
        prepared =
            PrepareContainer(files.Payload.string(), kPassword, ContainerSettings{}, manager);
    });
    clock.Run("embed", [&] {
        EmbedContainer(RowsOf(image), prepared.Bytes.data(), prepared.Bytes.size(),
                       ContainerSettings{}.Seed);
    });
    clock.Run("save", [&] { WriteBitmapToTiff(image, Q(files.Hidden), TiffCompression::Lzw); });
}

// False when the picture holds no container or the check does not match.
bool Reveal(const Files& files, PhaseClock& clock) {
    QImage image;
    std::optional<FoundContainer> found;
    bool verified = false;
    clock.Run("load", [&] { image = LoadCoverPicture(Q(files.Hidden)); });
    clock.Run("extract",
              [&] { found = FindContainer(RowsOf(std::as_const(image)), ContainerSettings{}); });
    clock.Run("decrypt", [&] {
        if (!found) return;
        TCipherManager manager;
        const DecodedFile decoded =
            DecodeContainer(std::move(*found), kPassword, ContainerSettings{}, manager);
        verified = decoded.Check == CheckResult::Verified;
        WriteFileReplacing(files.Restored.string(), decoded.Plain);
    });
    return verified;
}

// As lumvault-cli hide runs it: the file is encrypted on a second thread while the cover is
// decoded, so "encrypt" is only the time spent waiting for the encryption after the cover is
// ready.
void HidePipelined(const Files& files, PhaseClock& clock) {
    QImage image;
    double loadSeconds = 0;
    std::optional<PreparedContainer> prepared;
    ResetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    TCipherManager manager;
    prepared = PrepareContainerBeside(
        files.Payload.string(), kPassword, ContainerSettings{}, manager,
        [&] {
            image = LoadCoverPicture(Q(files.Cover));
            loadSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        [] { return true; });
    const double both =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    clock.Record("load", loadSeconds);
    clock.Record("encrypt", both - loadSeconds);
    clock.Run("embed", [&] {
        EmbedContainer(RowsOf(image), prepared->Bytes.data(), prepared->Bytes.size(),
                       ContainerSettings{}.Seed);
    });
    clock.Run("save", [&] { WriteBitmapToTiff(image, Q(files.Hidden), TiffCompression::Lzw); });
}

// The cover, the file to hide and a first hidden picture, made once in a folder of their own.
const Files& TestFiles() {
    static const Files files = [] {
        Files f;
        f.Dir = std::filesystem::temp_directory_path() /
                ("lumvault-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f.Dir);
        f.Cover = f.Dir / "cover.jpg";
        f.Payload = f.Dir / "payload.bin";
        f.Hidden = f.Dir / "hidden.tif";
        f.Restored = f.Dir / "restored.bin";
        if (!MakeCover(kWidth, kHeight).save(Q(f.Cover), "JPG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", f.Cover.c_str());
            std::exit(1);
        }
        std::vector<char> payload(kPayloadBytes);
        std::mt19937 bytes(31415);
        for (char& b : payload) b = static_cast<char>(bytes());
        std::ofstream(f.Payload, std::ios::binary).write(payload.data(), payload.size());
        PhaseClock warmUp;
        Hide(f, warmUp);
        return f;
    }();
    return files;
}

// One run of a whole-program case a repetition, timed by its phases.
template <void (*Case)(const Files&, PhaseClock&)>
void BM_Phases(benchmark::State& state) {
    const Files& files = TestFiles();
    for (auto _ : state) {
        PhaseClock clock;
        Case(files, clock);
        clock.Report(state);
    }
}

// Reveal as a case: a revealed file that fails its check ends the benchmark.
void RevealChecked(const Files& files, PhaseClock& clock) {
    if (!Reveal(files, clock)) {
        std::fprintf(stderr, "the revealed file does not match its check\n");
        std::exit(1);
    }
}

BENCHMARK(BM_Phases<Hide>)
    ->Name("hide")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phases<HidePipelined>)
    ->Name("hide-pipelined")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phases<RevealChecked>)
    ->Name("reveal")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

bool SameFiles(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// Picture decoding and encoding (load, save) against the program's own work.
void PrintSummary(const ResultCollector& results, const char* run,
                  const std::vector<std::pair<const char*, bool>>& phases) {
    const std::string name = std::string(run) + "/iterations:1/manual_time";
    double total = 0, own = 0;
    for (const auto& [phase, picture] : phases) {
        const double ms = results.Counter(name, std::string(phase) + "_ms").value_or(0);
        total += ms;
        if (!picture) own += ms;
    }
    std::printf(
        "\n%s (median of the repetitions)\n\n| Phase | ms | share | peak MiB |\n"
        "|---|---:|---:|---:|\n",
        run);
    for (const auto& [phase, picture] : phases) {
        const double ms = results.Counter(name, std::string(phase) + "_ms").value_or(0);
        const double mib = results.Counter(name, std::string(phase) + "_MiB").value_or(0);
        std::printf("| %s%s | %.0f | %.1f%% | %.0f |\n", phase, picture ? " (picture)" : "", ms,
                    total > 0 ? 100 * ms / total : 0, mib);
    }
    const double peak = results.Counter(name, "peak_MiB").value_or(0);
    const double limit = (3.0 * kWidth * kHeight + 2.0 * kPayloadBytes) / kMiB + 64;
    std::printf(
        "\nOutside picture decoding and encoding: %.1f%% of %.0f ms (target: under 10%%)\n"
        "Peak resident memory: %.0f MiB (limit: bitmap + twice the file + 64 MiB = "
        "%.0f MiB)\n",
        total > 0 ? 100 * own / total : 0, total, peak, limit);
}

}  // namespace
}  // namespace lumvault::bench

int main(int argc, char** argv) {
    using namespace lumvault::bench;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    BenchFlags flags(argc, argv,
                     {"--benchmark_repetitions=5", "--benchmark_display_aggregates_only=true"});
    benchmark::Initialize(&flags.Argc(), flags.Argv());
    if (benchmark::ReportUnrecognizedArguments(flags.Argc(), flags.Argv())) return 1;
    lumvault::RegisterCatalogue();
    std::printf("Resident memory before the runs: %.0f MiB%s\n", ResidentMemoryMiB(),
                ResetPeakMemory() ? "" : " (peaks cannot be reset here: they cover the whole run)");
    ResultCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    PrintSummary(results, "hide",
                 {{"load", true}, {"encrypt", false}, {"embed", false}, {"save", true}});
    PrintSummary(results, "hide-pipelined",
                 {{"load", true}, {"encrypt", false}, {"embed", false}, {"save", true}});
    PrintSummary(results, "reveal", {{"load", true}, {"extract", false}, {"decrypt", false}});
    const Files& files = TestFiles();
    const bool same = SameFiles(files.Payload, files.Restored);
    std::printf("\nRestored file equals the hidden one: %s\n", same ? "yes" : "NO");
    std::filesystem::remove_all(files.Dir);
    benchmark::Shutdown();
    return same ? 0 : 1;
}
