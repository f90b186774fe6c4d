// SPDX-License-Identifier: GPL-2.0-or-later
// Every hostile picture the project keeps (the fuzz regressions and seeds of each picture
// format: pictures claiming more than they hold, padded files, metafiles asking for endless
// drawing) loaded by lumvault-cli as a user would load it, each in a process of its own, with
// its processor time and peak memory. A hostile input may be refused or loaded; either way it
// must cost at most 2 s of processor time and 200 MiB. Each input runs --runs times (default
// 3) and its cheapest time and largest memory count. The exit status is 1 when any input goes
// over.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/process_timer.h"

namespace lumvault::bench {
namespace {

namespace fs = std::filesystem;

constexpr double kMaxCpuSeconds = 2.0;
constexpr double kMaxPeakMiB = 200.0;

struct Input {
    std::string Format;  // the fuzz target's picture format, which is also the extension
    fs::path File;
};

// picture_<format>/ folders of the fuzz corpus and regressions, in name order.
std::vector<Input> HostileInputs(const fs::path& fuzzDir) {
    std::vector<Input> inputs;
    for (const char* kind : {"regressions", "corpus"}) {
        for (const auto& folder : fs::directory_iterator(fuzzDir / kind)) {
            const std::string name = folder.path().filename().string();
            if (!folder.is_directory() || name.rfind("picture_", 0) != 0) continue;
            for (const auto& file : fs::directory_iterator(folder.path())) {
                if (file.is_regular_file()) inputs.push_back({name.substr(8), file.path()});
            }
        }
    }
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) {
        return a.Format != b.Format ? a.Format < b.Format : a.File < b.File;
    });
    return inputs;
}

int Run(int runs) {
    const fs::path scratch =
        fs::temp_directory_path() / ("lumvault-hostile-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::printf("| Input | Bytes | Result | CPU s | Wall s | Peak MiB |\n");
    std::printf("|---|---:|---|---:|---:|---:|\n");
    int over = 0;
    double worstCpu = 0;
    double worstPeak = 0;
    for (const Input& input : HostileInputs(LUMVAULT_FUZZ_DIR)) {
        // The reader is chosen by the extension, as the fuzz harness chooses it.
        const fs::path copy = scratch / (input.File.stem().string() + "." + input.Format);
        fs::copy_file(input.File, copy, fs::copy_options::overwrite_existing);
        ProcessTimes best{1e9, 1e9, 0, 0};
        for (int r = 0; r < runs; ++r) {
            const ProcessTimes run =
                RunProcess({LUMVAULT_CLI_PATH, "capacity", "--image", copy.string()},
                           {"QT_QPA_PLATFORM=offscreen"}, /*mayFail=*/true);
            KeepBest(best, run);
            best.ExitStatus = run.ExitStatus;
        }
        const bool tooCostly = best.CpuSeconds > kMaxCpuSeconds || best.PeakMiB > kMaxPeakMiB;
        over += tooCostly ? 1 : 0;
        worstCpu = std::max(worstCpu, best.CpuSeconds);
        worstPeak = std::max(worstPeak, best.PeakMiB);
        std::printf("| %s/%s | %ju | %s | %.2f | %.2f | %.0f |%s\n", input.Format.c_str(),
                    input.File.filename().c_str(),
                    static_cast<std::uintmax_t>(fs::file_size(input.File)),
                    best.ExitStatus == 0   ? "loaded"
                    : best.ExitStatus == 2 ? "refused"
                                           : "FAILED",
                    best.CpuSeconds, best.Seconds, best.PeakMiB, tooCostly ? " **over**" : "");
        fs::remove(copy);
    }
    fs::remove_all(scratch);
    std::printf(
        "\nWorst: %.2f s of processor time, %.0f MiB; %d input(s) over %.0f s or %.0f MiB\n",
        worstCpu, worstPeak, over, kMaxCpuSeconds, kMaxPeakMiB);
    return over == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lumvault::bench

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
            return 2;
        }
    }
    return lumvault::bench::Run(runs);
}
