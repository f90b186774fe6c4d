// SPDX-License-Identifier: GPL-2.0-or-later
// Revealing with only the password: finding the seed on a 6000 x 4000 picture, and finding the
// cipher and mode of a 1 MiB hidden file when they are the last pair searched (Skipjack in
// cmECB), and when no pair matches (a wrong password: every pair under every seed candidate).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "container/settings_search.h"
#include "crypto/cipher_registry.h"

namespace lumvault::bench {
namespace {

constexpr BitSeed kHidingSeed = {3, 1, 4, 0, 5, 2, 7, 6};
const char* const kPassword = "correct horse battery staple";

// A picture in memory with a container hidden in it.
struct HiddenPicture {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;
    ConstPixelRows View() const {
        return {Pixels.data(), static_cast<std::ptrdiff_t>(Width) * 3, Width, Height};
    }
};

HiddenPicture MakeHidden(int width, int height, std::size_t fileBytes,
                         const ContainerSettings& hidden) {
    HiddenPicture picture{width, height,
                          std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    std::minstd_rand noise(31415);
    for (auto& b : picture.Pixels) b = static_cast<std::uint8_t>(noise());
    const auto path = std::filesystem::temp_directory_path() / "lumvault-search-bench.bin";
    {
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < fileBytes; ++i) out.put(static_cast<char>(noise()));
    }
    TCipherManager manager;
    PreparedContainer prepared = PrepareContainer(path.string(), kPassword, hidden, manager);
    std::filesystem::remove(path);
    EmbedContainer({picture.Pixels.data(), static_cast<std::ptrdiff_t>(width) * 3, width, height},
                   prepared.Bytes.data(), prepared.Bytes.size(), hidden.Seed);
    return picture;
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "search benchmark: %s\n", what);
        std::exit(1);
    }
}

void BM_SeedSearch24Mpx(benchmark::State& state) {
    ContainerSettings hidden;
    hidden.Seed = kHidingSeed;
    const HiddenPicture picture = MakeHidden(6000, 4000, 4096, hidden);
    for (auto _ : state) {
        const auto candidates = FindSeedCandidates(picture.View(), DefaultBitSeed, hidden.Magic);
        Require(!candidates.empty(), "no seed found");
        benchmark::DoNotOptimize(candidates.data());
    }
}

void SearchCase(benchmark::State& state, const char* password, SearchOutcome expected) {
    RegisterCatalogue();
    ContainerSettings hidden;
    hidden.Seed = kHidingSeed;
    hidden.CipherName = "Skipjack";  // the catalogue's last cipher, in the last mode
    hidden.Mode = TCipherMode::cmECB;
    const HiddenPicture picture = MakeHidden(1100, 1000, std::size_t{1} << 20, hidden);
    SearchOptions options;
    options.Workers = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        const auto result =
            SearchSettings(picture.View(), password, ContainerSettings{}, {}, options);
        Require(result.Outcome == expected, "unexpected search outcome");
        state.counters["seeds"] = static_cast<double>(result.SeedsTried);
    }
}

void BM_CipherModeSearch1MiB(benchmark::State& state) {
    SearchCase(state, kPassword, SearchOutcome::Found);
}

void BM_WrongPasswordSearch1MiB(benchmark::State& state) {
    SearchCase(state, "not the password", SearchOutcome::NotFound);
}

// A wrong password on a 1680 x 1050 photo holding 900 KB in the classic container under the
// defaults, as a new user mistypes it: the whole answer, bounded by the search's default work,
// in processor time of every thread.
void BM_WrongPassword900KB(benchmark::State& state) {
    RegisterCatalogue();
    const ContainerSettings hidden;
    const HiddenPicture picture = MakeHidden(1680, 1050, 900 * 1024, hidden);
    for (auto _ : state) {
        const auto result = SearchSettings(picture.View(), "not the password", ContainerSettings{});
        Require(result.Outcome != SearchOutcome::Found, "a wrong password was found");
        state.counters["seeds"] = static_cast<double>(result.SeedsTried);
        state.counters["pairs"] = static_cast<double>(result.PairsTried);
    }
}

// A crafted 4000 x 4000 picture whose header reads the same under all 24 seeds of the default
// magic (no name, the free bits of each byte alike) and claims 15.8 MB: without a bound on its
// work the search would take hours.
void BM_WrongPasswordCraftedEverySeed(benchmark::State& state) {
    RegisterCatalogue();
    HiddenPicture picture{4000, 4000, std::vector<std::uint8_t>(std::size_t{4000} * 4000 * 3)};
    std::minstd_rand noise(2718);
    for (auto& b : picture.Pixels) b = static_cast<std::uint8_t>(noise());
    HiddenFileHeader header;
    header.HeaderMagic = ContainerSettings{}.Magic;
    header.Check = 1;
    header.HiddenSize = 0x00F0F0F0;  // bits 4..7 alike in every byte
    std::vector<std::uint8_t> bytes(std::size_t{kHeaderSize} + header.HiddenSize);
    const auto built = BuildHeaderBytes(header);
    std::copy(built.begin(), built.end(), bytes.begin());
    for (std::size_t i = kHeaderSize; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(noise());
    EmbedContainer({picture.Pixels.data(), 4000 * 3, 4000, 4000}, bytes.data(), bytes.size(),
                   DefaultBitSeed);
    for (auto _ : state) {
        const auto result = SearchSettings(picture.View(), "not the password", ContainerSettings{});
        Require(result.Outcome == SearchOutcome::Bounded, "the search was not bounded");
        state.counters["seeds"] = static_cast<double>(result.SeedsTried);
        state.counters["pairs"] = static_cast<double>(result.PairsTried);
    }
}

BENCHMARK(BM_WrongPassword900KB)
    ->Name("search/wrong-password-900KB-defaults")
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrongPasswordCraftedEverySeed)
    ->Name("search/wrong-password-crafted-every-seed")
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeedSearch24Mpx)->Name("search/seed-24Mpx")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CipherModeSearch1MiB)
    ->Name("search/cipher-mode-1MiB-last-pair")
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrongPasswordSearch1MiB)
    ->Name("search/wrong-password-1MiB")
    ->ArgName("workers")
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumvault::bench

BENCHMARK_MAIN();
