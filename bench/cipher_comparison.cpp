// SPDX-License-Identifier: GPL-2.0-or-later
// Our ciphers against the same algorithms in Crypto++ and Botan 2, CBC in both directions, all
// in one process and one run, then the ratio ours / best peer; and the password key set-up of
// every registered cipher.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_flags.h"
#include "bench/pairings.h"
#include "bench/result_collector.h"
#include "crypto/cipher_manager.h"
#include "crypto/cipher_registry.h"

namespace lumvault::bench {
namespace {

// A multiple of every block size in the catalogue (8, 12, 16, 24, 32, 128), small enough to stay
// in the second-level cache, as a 4096-byte file chunk does.
constexpr std::size_t kBufferBytes = 48 * 1024;

// The order is fixed: RegisterPairings and PrintRatios both pick a side by its index here.
const char* const kSides[] = {"ours", "Crypto++", "Botan"};

// A repeatable key: 0x31, 0x38, 0x3F and so on, each byte kept modulo 256, so byte 30 (49 + 210 =
// 259) is stored as 3.
std::vector<std::uint8_t> KeyOf(std::size_t length) {
    std::vector<std::uint8_t> key(length);
    for (std::size_t i = 0; i < length; ++i) key[i] = static_cast<std::uint8_t>(0x31 + 7 * i);
    return key;
}

// Serves both to register a run and to look up its result in PrintRatios, so the two always agree
// on the name.
std::string RunName(Direction direction, const std::string& label, const char* side) {
    return std::string(direction == Direction::Encrypt ? "cbc_encrypt/" : "cbc_decrypt/") + label +
           "/" + side;
}

void RegisterSide(const std::string& name, const CipherFactory& factory, std::size_t keyBytes,
                  Direction direction) {
    // An empty factory marks a side that does not take part in this pairing, and no run is
    // registered for it.
    if (!factory) return;
    // The body runs later, from RunSpecifiedBenchmarks, so it holds its own copies of the factory,
    // key length and direction.
    benchmark::RegisterBenchmark(
        name.c_str(), [factory, keyBytes, direction](benchmark::State& state) {
            const auto key = KeyOf(keyBytes);
            auto cipher = factory(key, direction);
            std::vector<std::uint8_t> data(kBufferBytes);
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<std::uint8_t>(i * 29);
            // Only this loop is timed; the key set-up and the filling of the buffer stay outside.
            // Each pass works on the output of the one before, in the same 48 KiB.
            for (auto _ : state) {
                cipher->Run(data.data(), data.size());
                // These two calls make the compiler treat the buffer as read and memory as
                // changed, so it cannot drop the work.
                benchmark::DoNotOptimize(data.data());
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                    static_cast<std::int64_t>(data.size()));
        });
}

void RegisterPairings(const std::vector<Pairing>& pairings) {
    for (const Pairing& p : pairings) {
        for (Direction d : {Direction::Encrypt, Direction::Decrypt}) {
            // Our side has its own key length; both peers share PeerKeyBytes.
            RegisterSide(RunName(d, p.Label, kSides[0]), p.Ours, p.KeyBytes, d);
            RegisterSide(RunName(d, p.Label, kSides[1]), p.Cryptopp, p.PeerKeyBytes, d);
            RegisterSide(RunName(d, p.Label, kSides[2]), p.Botan, p.PeerKeyBytes, d);
        }
    }
}

// SetPassword as the programs call it: RIPEMD-256, the Skein stretching and the key load.
void RegisterKeySetups() {
    for (const CipherEntry& entry : CipherEntries()) {
        const std::string name = "set_password/" + entry.Name;
        const CipherClass* cipherClass = entry.Class;
        benchmark::RegisterBenchmark(name.c_str(), [cipherClass](benchmark::State& state) {
            // The manager is built and its cipher chosen before the timed loop, which leaves
            // SetPassword alone in the measurement.
            TCipherManager manager;
            manager.SetCipherClass(cipherClass);
            for (auto _ : state) manager.SetPassword("correct horse battery staple");
        })->Unit(benchmark::kMicrosecond);
    }
}

// A missing result prints as "-"; 157286400 bytes a second prints as "150.0".
std::string MiB(std::optional<double> bytesPerSecond) {
    if (!bytesPerSecond) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *bytesPerSecond / (1024.0 * 1024.0));
    return text;
}

std::string Ratio(std::optional<double> ours, std::optional<double> a, std::optional<double> b) {
    // A peer without a result counts as 0 and so never wins. With ours at 300 and the peers at 200
    // and 240 the ratio is 1.25; with no peer result at all, the test below returns "-" instead of
    // dividing by zero.
    const double best = std::max(a.value_or(0), b.value_or(0));
    if (!ours || best <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *ours / best);
    return text;
}

// Prints one Markdown row per pairing, with four cells for each direction. The directions must run
// in the order of the header's columns, encryption first.
void PrintRatios(const std::vector<Pairing>& pairings, const ResultCollector& results) {
    std::printf("\nCBC, MiB/s (median of the repetitions); ratio = ours / faster peer\n\n");
    std::printf(
        "| Cipher/key bits | Enc ours | Enc Crypto++ | Enc Botan | Enc ratio "
        "| Dec ours | Dec Crypto++ | Dec Botan | Dec ratio |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Pairing& p : pairings) {
        std::printf("| %s", p.Label.c_str());
        for (Direction d : {Direction::Encrypt, Direction::Decrypt}) {
            std::optional<double> side[3];
            for (int s = 0; s < 3; ++s)
                side[s] = results.Throughput(RunName(d, p.Label, kSides[s]));
            std::printf(" | %s | %s | %s | %s", MiB(side[0]).c_str(), MiB(side[1]).c_str(),
                        MiB(side[2]).c_str(), Ratio(side[0], side[1], side[2]).c_str());
        }
        std::printf(" |\n");
    }
    std::printf("\nNotes:\n");
    for (const Pairing& p : pairings) {
        if (!p.Note.empty()) std::printf("- %s: %s\n", p.Label.c_str(), p.Note.c_str());
    }
}

void PrintKeySetups(const ResultCollector& results) {
    std::printf("\nSetPassword, milliseconds (median)\n\n| Cipher | ms |\n|---|---:|\n");
    for (const CipherEntry& entry : CipherEntries()) {
        // The name must match the one built in RegisterKeySetups.
        const auto seconds = results.SecondsPerIteration("set_password/" + entry.Name);
        // A cipher whose benchmark did not run, for instance because a filter on the command line
        // left it out, gets no row.
        if (!seconds) continue;
        std::printf("| %s | %.3f |\n", entry.Name.c_str(), *seconds * 1e3);
    }
}

}  // namespace
}  // namespace lumvault::bench

// Registers all runs, executes them, then prints both tables from what the collector gathered. The
// catalogue is registered first because the key set-ups are made by walking its entries.
int main(int argc, char** argv) {
    using namespace lumvault::bench;
    // Must outlive the calls below, which work on the pointers it owns.
    BenchFlags flags(argc, argv,
                     {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                      "--benchmark_display_aggregates_only=true", "--benchmark_min_time=0.1"});
    benchmark::Initialize(&flags.Argc(), flags.Argv());
    // Initialize takes the flags it knows out of argv and lowers the count, so whatever is left is
    // unknown and ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(flags.Argc(), flags.Argv())) return 1;
    lumvault::RegisterCatalogue();
    const auto pairings = AllPairings();
    RegisterPairings(pairings);
    RegisterKeySetups();
    ResultCollector results;
    // The collector takes the place of the library's console reporter.
    benchmark::RunSpecifiedBenchmarks(&results);
    PrintRatios(pairings, results);
    PrintKeySetups(results);
    benchmark::Shutdown();
    return 0;
}
