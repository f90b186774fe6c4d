// SPDX-License-Identifier: GPL-2.0-or-later
// The picture layer against the codec libraries' own tools, in one run on one machine: a 10 MiB
// file hidden in a 6000 x 4000 JPEG cover and saved as TIFF with LZW, every step timed beside
// the tool that does the same decoding or encoding (djpeg, tiffcp, ImageMagick's convert).
//
// lumvault-cli and the tools run as processes, start-up included, so both sides pay alike; the
// savers have no command of their own and are timed in this process against the tool's whole
// run (which also reads its uncompressed input). Every step runs --runs times (default 5), ours
// and the tools' in turn so a burst of load from elsewhere hits both, and the fastest run of
// each side counts.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/cover_picture.h"
#include "bench/process_timer.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"

namespace lumvault::bench {
namespace {

// Prepares a synthetic cover, a random payload and one hidden picture in a temporary folder, then
// times each step against these files. Each step is wrapped as a Side closure; Compare runs the
// closures and boils them down to a Comparison, which a Row carries to PrintRows. The untimed hide
// and tiffcp runs have to come first, because later steps read hidden.tif and plain.tif. Sizes are
// printed after the saver rows, which write the files being measured. The exit status depends on
// the restored file alone; a missed target shows only in the table.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kCoverQuality = 97;  // about 10 MB for this cover, as a camera's JPEG would be
constexpr std::size_t kPayloadBytes = std::size_t{10} << 20;
constexpr double kMiB = 1024.0 * 1024.0;

namespace fs = std::filesystem;
using Command = std::vector<std::string>;

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

double FileMiB(const fs::path& path) {
    return static_cast<double>(fs::file_size(path)) / kMiB;
}

// Streams both files instead of loading them. The four-iterator form of std::equal also compares
// lengths, so a file that is merely a prefix of the other does not count as the same.
bool SameFiles(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// Processor time of the whole process, summed over its threads, so work spread over several
// threads can show more CPU than wall time.
double ProcessorSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Work done in this process, timed like a process (its peak memory is not measured).
ProcessTimes TimeHere(const std::function<void()>& work) {
    const double cpu = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    // Braced initialisers are evaluated left to right, so the wall clock stops before the
    // processor clock is read again.
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            ProcessorSeconds() - cpu, 0};
}

using Side = std::function<ProcessTimes()>;

// Ours against the sum of the tools' steps (one tool, or a decoder followed by an encoder).
struct Comparison {
    ProcessTimes Ours;
    ProcessTimes Tools;
    // Below 1 means ours is faster: 2.2 s against 2.0 s gives 1.10, which meets a target of 1.15.
    double Ratio() const { return Ours.Seconds / Tools.Seconds; }
    double CpuRatio() const { return Ours.CpuSeconds / Tools.CpuSeconds; }
};

Comparison Compare(int runs, const Side& ours, const std::vector<Side>& tools) {
    // The first run of each side supplies the starting best, so the loop below starts at 1 and
    // runs = 1 skips it.
    Comparison result{ours(), {}};
    std::vector<ProcessTimes> best;
    for (const Side& tool : tools) best.push_back(tool());
    for (int i = 1; i < runs; ++i) {
        KeepBest(result.Ours, ours());
        // The best is kept for each tool separately. With djpeg at 0.30 then 0.28 s and tiffcp at
        // 0.90 then 0.95 s, the sum is 0.28 + 0.90 = 1.18 s, although no single round took that.
        for (std::size_t t = 0; t < tools.size(); ++t) KeepBest(best[t], tools[t]());
    }
    for (const ProcessTimes& part : best) {
        result.Tools.Seconds += part.Seconds;
        result.Tools.CpuSeconds += part.CpuSeconds;
        // The tools run one after another, so their memory does not add up; the larger peak stands
        // for the chain.
        result.Tools.PeakMiB = std::max(result.Tools.PeakMiB, part.PeakMiB);
    }
    return result;
}

struct Row {
    std::string Step, OursName, ToolsName;
    Comparison Figures;
    // Highest wall-time ratio that still counts as met; the CPU ratio is not judged.
    double Target;
};

void PrintRows(const std::vector<Row>& rows) {
    std::printf(
        "\n| Step | Lumvault s (CPU s) | Tools s (CPU s) | Ratio | CPU ratio | Target | Met |\n"
        "|---|---:|---:|---:|---:|---:|---|\n");
    for (const Row& row : rows) {
        const Comparison& f = row.Figures;
        // The verdict uses the unrounded ratio, so 1.152 against 1.15 prints as 1.15 and still
        // says NO.
        std::printf("| %s: %s vs %s | %.3f (%.3f) | %.3f (%.3f) | %.2f | %.2f | %.2f | %s |\n",
                    row.Step.c_str(), row.OursName.c_str(), row.ToolsName.c_str(), f.Ours.Seconds,
                    f.Ours.CpuSeconds, f.Tools.Seconds, f.Tools.CpuSeconds, f.Ratio(), f.CpuRatio(),
                    row.Target, f.Ratio() <= row.Target ? "yes" : "NO");
    }
}

struct SizeRow {
    std::string What;
    fs::path Ours, Tools;
    // 0 means no target, printed as a dash.
    double Target;
};

void PrintSizes(const std::vector<SizeRow>& rows) {
    std::printf(
        "\n| File | Lumvault MiB | Tool MiB | Ratio | Target |\n|---|---:|---:|---:|---:|\n");
    for (const SizeRow& row : rows) {
        // Sizes are read from disk here, so the files must still exist; file_size throws
        // otherwise.
        const double ours = FileMiB(row.Ours), tools = FileMiB(row.Tools);
        char target[16] = "-";
        if (row.Target > 0) std::snprintf(target, sizeof target, "%.2f", row.Target);
        std::printf("| %s | %.2f | %.2f | %.3f | %s |\n", row.What.c_str(), ours, tools,
                    ours / tools, target);
    }
}

int RunsFrom(int argc, char** argv) {
    // Stops one short of the end so that argv[i + 1] is a real argument: a trailing --runs without
    // a number leaves the default. Text that is not a number becomes 0 in atoi and is raised to 1.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) return std::max(1, std::atoi(argv[i + 1]));
    }
    return 5;
}

}  // namespace
}  // namespace lumvault::bench

int main(int argc, char** argv) {
    using namespace lumvault;
    using namespace lumvault::bench;
    // Has to happen before QGuiApplication is built, since that is when Qt picks its platform
    // plugin. A value already set is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const int runs = RunsFrom(argc, argv);
    const std::string cli = LUMVAULT_CLI_PATH;

    // The process id keeps two benchmarks running at once out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("lumvault-codecs-" + std::to_string(::getpid()));
    fs::create_directories(dir / "home");
    const fs::path cover = dir / "cover.jpg", payload = dir / "payload.bin",
                   password = dir / "password", hidden = dir / "hidden.tif",
                   plain = dir / "plain.tif", restored = dir / "restored.bin",
                   scratch = dir / "scratch.tif", ours = dir / "ours", tool = dir / "tool";
    // lumvault-cli reads no settings of the person running the benchmark.
    const Command env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + (dir / "home").string(),
                         "XDG_CONFIG_HOME=" + (dir / "home").string()};

    if (!MakeCover(kWidth, kHeight).save(Q(cover), "JPG", kCoverQuality)) {
        std::fprintf(stderr, "cannot write %s\n", cover.c_str());
        return 1;
    }
    {
        std::vector<char> bytes(kPayloadBytes);
        // A fixed seed gives the same payload in every run, and random bytes leave a compressor
        // nothing to gain.
        std::mt19937 random(31415);
        for (char& b : bytes) b = static_cast<char>(random());
        // The temporary stream is flushed and closed at the end of the statement, before any
        // process reads the file.
        std::ofstream(payload, std::ios::binary).write(bytes.data(), bytes.size());
        std::ofstream(password) << "correct horse battery staple\n";
    }
    // Run once below as preparation and again in every round of the whole-hide row, so hidden.tif
    // is rewritten there.
    const Command hide = {cli,
                          "hide",
                          "--cover",
                          cover.string(),
                          "--file",
                          payload.string(),
                          "--out",
                          hidden.string(),
                          "--password-file",
                          password.string(),
                          "--compression",
                          "lzw",
                          "--force",
                          "--quiet"};
    const Command reveal = {cli,       "reveal",          "--image",         hidden.string(),
                            "--out",   restored.string(), "--password-file", password.string(),
                            "--force", "--quiet"};
    RunProcess(hide, env);
    // Gives the encoding tools an uncompressed input, so their time is not spent on undoing LZW.
    RunProcess({"tiffcp", "-c", "none", hidden.string(), plain.string()});

    std::printf(
        "Cover %d x %d JPEG (quality %d), %.2f MiB; hidden file %.0f MiB; TIFF LZW with it "
        "%.2f MiB.\nBest of %d runs a side; ratio = Lumvault / tools in wall time (the targets' "
        "measure),\n"
        "CPU ratio the same in user + system time.\n",
        kWidth, kHeight, kCoverQuality, FileMiB(cover), kPayloadBytes / kMiB, FileMiB(hidden),
        runs);

    const auto process = [&](Command command, Command environment = {}) -> Side {
        // Captured by value, because the returned Side outlives this call's parameters.
        return [command, environment] { return RunProcess(command, environment); };
    };
    // Writing to /dev/null leaves decoding as the cost, without the disk.
    const Side djpeg = process({"djpeg", "-outfile", "/dev/null", cover.string()});
    const Side tiffcpNone = process({"tiffcp", "-c", "none", hidden.string(), scratch.string()});
    // The 2 selects TIFF's horizontal differencing predictor.
    const Side tiffcpLzw = process({"tiffcp", "-c", "lzw:2", plain.string(), scratch.string()});

    // The memory report at the end takes djpeg from rows[0] and tiffcp from rows[1], so the two
    // load rows must stay first.
    std::vector<Row> rows;
    rows.push_back(
        {"load JPEG", "capacity", "djpeg",
         Compare(runs, process({cli, "capacity", "--image", cover.string()}, env), {djpeg}), 1.15});
    rows.push_back(
        {"load TIFF LZW", "capacity", "tiffcp -c none",
         Compare(runs, process({cli, "capacity", "--image", hidden.string()}, env), {tiffcpNone}),
         1.15});
    // Held in a variable of its own because its peak memory is printed at the end.
    Row hideRow{"whole hide", "hide, JPEG in, TIFF LZW out", "djpeg + tiffcp -c lzw:2",
                Compare(runs, process(hide, env), {djpeg, tiffcpLzw}), 1.11};
    rows.push_back(hideRow);
    Row revealRow{"whole reveal", "reveal", "tiffcp -c none",
                  Compare(runs, process(reveal, env), {tiffcpNone}), 1.25};
    rows.push_back(revealRow);
    // Checks what the last timed reveal wrote, from the picture the last timed hide made.
    const bool restoredSame = SameFiles(payload, restored);

    // The savers, on the hidden picture's pixels.
    const QImage picture = LoadCoverPicture(Q(hidden));
    const auto saveTiff = [&](TiffCompression compression, const fs::path& path) -> Side {
        // The parameters are copied since they end with this call; the picture is taken by
        // reference and lives until main returns.
        return [&, compression, path] {
            return TimeHere([&] { WriteBitmapToTiff(picture, Q(path), compression); });
        };
    };
    const fs::path oursDeflate = ours.string() + "-deflate.tif",
                   oursAdobe = ours.string() + "-adobe.tif", oursPng = ours.string() + ".png",
                   toolZip = tool.string() + "-zip.tif", toolPng = tool.string() + ".png";
    const Side tiffcpZip = process({"tiffcp", "-c", "zip", plain.string(), toolZip.string()});
    rows.push_back({"save TIFF Deflate", "in process", "tiffcp -c zip",
                    Compare(runs, saveTiff(TiffCompression::Deflate, oursDeflate), {tiffcpZip}),
                    1.3});
    rows.push_back({"save TIFF Adobe Deflate", "in process", "tiffcp -c zip",
                    Compare(runs, saveTiff(TiffCompression::AdobeDeflate, oursAdobe), {tiffcpZip}),
                    1.3});
    rows.push_back({"save PNG", "in process", "convert",
                    Compare(runs, [&] { return TimeHere([&] { SavePng(picture, Q(oursPng)); }); },
                            {process({"convert", plain.string(), toolPng.string()})}),
                    1.0});

    PrintRows(rows);
    PrintSizes({{"TIFF Deflate (ours level 9, tiffcp default level)", oursDeflate, toolZip, 0},
                {"TIFF Adobe Deflate", oursAdobe, toolZip, 0},
                {"PNG (convert at its defaults)", oursPng, toolPng, 1.05}});

    // 3 x 6000 x 4000 = 72,000,000 bytes of bitmap plus 20,971,520 for twice the file is 88.7 MiB;
    // with 64 more, about 153 MiB. The limit is printed for comparison and not enforced.
    const double limit = (3.0 * kWidth * kHeight + 2.0 * kPayloadBytes) / kMiB + 64;
    std::printf(
        "\nPeak resident memory (limit: bitmap + twice the file + 64 MiB = %.0f MiB):\n"
        "  lumvault-cli hide %.0f MiB, reveal %.0f MiB; djpeg %.0f MiB, tiffcp -c none %.0f "
        "MiB\n\nRestored file equals the hidden one: %s\n\n",
        limit, hideRow.Figures.Ours.PeakMiB, revealRow.Figures.Ours.PeakMiB,
        rows[0].Figures.Tools.PeakMiB, rows[1].Figures.Tools.PeakMiB, restoredSame ? "yes" : "NO");
    fs::remove_all(dir);
    return restoredSame ? 0 : 1;
}
