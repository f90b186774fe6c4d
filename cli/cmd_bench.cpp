// SPDX-License-Identifier: GPL-2.0-or-later
// bench: cipher throughput in memory, or the pixel walks against a plain memory copy.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <optional>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/value_lists.h"
#include "container/bit_carrier.h"
#include "crypto/cipher_mode.h"
#include "crypto/cipher_registry.h"

namespace lumvault::cli {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the work once on the calling thread and returns elapsed time, not processor time. The
// steady clock never steps back, so a change of the system time cannot distort the result.
template <class Work>
double SecondsFor(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The machine may be busy with other work, so each measurement is taken several times in turn
// and the fastest of each kept.
constexpr int kPixelRounds = 5;

// Times embedding, extracting and a plain memcpy over the same 72,000,000 bytes of pixels, so the
// two walks can be given as a fraction of the copy's speed on the same machine.
int BenchPixels() {
    constexpr int kWidth = 6000, kHeight = 4000;
    const std::size_t stride = kWidth * 3;
    std::vector<std::uint8_t> pixels(stride * kHeight, 0x5A), copy(pixels.size());
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(kWidth) * kHeight - 48);
    // 131 is odd, so 256 neighbouring bytes all differ (0, 131, 6, ...) before the pattern
    // repeats.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 131);
    const PixelRows rows{pixels.data(), static_cast<std::ptrdiff_t>(stride), kWidth, kHeight};
    const ConstPixelRows constRows{pixels.data(), rows.Stride, kWidth, kHeight};
    // Starting far above any real time lets the first round replace all three through std::min.
    double embed = 1e30, extract = 1e30, memcopy = 1e30;
    std::vector<std::uint8_t> extracted;
    const auto embedAll = [&] {
        EmbedContainer(rows, payload.data(), payload.size(), DefaultBitSeed);
    };
    // The result goes into a variable outside the lambda, because the comparison at the end needs
    // the last round's bytes.
    const auto extractAll = [&] { extracted = ExtractContainer(constRows, DefaultBitSeed); };
    const auto copyAll = [&] { std::memcpy(copy.data(), pixels.data(), pixels.size()); };
    // Embedding has to come first in a round, since extraction reads the container it leaves in
    // pixels. Taking the three in turn spreads a passing load over all of them rather than over
    // one.
    for (int round = 0; round < kPixelRounds; ++round) {
        embed = std::min(embed, SecondsFor(embedAll));
        extract = std::min(extract, SecondsFor(extractAll));
        memcopy = std::min(memcopy, SecondsFor(copyAll));
    }
    // This is 24 megapixels, so an embed of 0.05 s prints 480.0 Mpx/s. Against a copy of 0.01 s it
    // prints 0.20 x copy; a higher ratio means a faster walk.
    const double megapixels = kWidth * static_cast<double>(kHeight) / 1e6;
    std::cout << std::fixed << std::setprecision(1) << "embed\t" << megapixels / embed << " Mpx/s\t"
              << std::setprecision(2) << memcopy / embed << " x copy\n"
              << std::setprecision(1) << "extract\t" << megapixels / extract << " Mpx/s\t"
              << std::setprecision(2) << memcopy / extract << " x copy\n"
              << "memcpy\t" << pixels.size() / memcopy / 1e9 << " GB/s\n";
    return std::equal(payload.begin(), payload.end(), extracted.begin()) ? 0 : 2;
}

// Unset fields stay empty here, and RunBench fills in the defaults. Mib stays text until RunBench
// parses it, so that a bad number is reported as a usage error.
struct BenchOptions {
    std::vector<std::string> Ciphers;
    std::optional<TCipherMode> Mode;
    std::optional<std::string> Mib;
    bool Pixels = false;
};

// Ties each option to the field of o that RunBench reads later. The defaults quoted in the help,
// cbc and 64, are set in RunBench, so change both together.
OptionTable SetupBench(BenchOptions& o) {
    OptionTable table(
        "bench", "measure cipher and pixel-walk speed",
        "Encrypts and decrypts N MiB in memory with each named cipher (all when none\n"
        "is named) and prints: name, mode, encryption MiB/s, decryption MiB/s.\n");
    table.Repeated(o.Ciphers, "cipher", "NAME", "a cipher to measure");
    table.Choice(o.Mode, "mode", ModeWords(), "chaining mode (default cbc)");
    table.Optional(o.Mib, "mib", "N", "MiB to run through each cipher, 1..4096 (default 64)");
    table.Switch(o.Pixels, "pixels",
                 "measure the pixel walks on a 6000 x 4000 picture against a plain memory copy "
                 "instead");
    return table;
}

int RunBench(BenchOptions& o) {
    // Returns before the other options are used, so a cipher, mode or size given with --pixels has
    // no effect.
    if (o.Pixels) return BenchPixels();
    const TCipherMode mode = o.Mode.value_or(TCipherMode::cmCBC);
    const std::int32_t mib = ParseInt32(o.Mib.value_or("64"), "--mib");
    if (mib <= 0 || mib > 4096) throw UsageError("--mib must lie in 1..4096");

    std::vector<const CipherClass*> classes;
    // Every name is resolved before anything is allocated or timed, so an unknown one ends the
    // command before the first result is printed.
    for (const auto& name : o.Ciphers) classes.push_back(&ParseCipher(name));
    if (classes.empty()) {
        for (const auto& entry : CipherEntries()) classes.push_back(entry.Class);
    }
    // Widened before the shift: 4096 << 20 is 4 GiB, too much for a 32-bit integer.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(mib) << 20, 0x3C);
    std::vector<std::uint8_t> key(32);
    // A fixed key of bytes 0 to 31 gives every cipher and every run the same input.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);
    for (const CipherClass* cls : classes) {
        auto cipher = cls->Create();
        cipher->LoadKey(key.data(), static_cast<std::int32_t>(key.size()));
        cipher->ChainMode = mode;
        const auto size = static_cast<std::int64_t>(data.size());
        const double enc =
            SecondsFor([&] { cipher->EncryptBytes(data.data(), data.data(), size); });
        // Encryption has moved the chaining state on, and decryption has to begin from the start
        // of the chain.
        cipher->RestartChain();
        const double dec =
            SecondsFor([&] { cipher->DecryptBytes(data.data(), data.data(), size); });
        // Rates are MiB over seconds: 64 MiB in 0.5 s prints 128.0. Each line is written as soon
        // as its cipher is done.
        std::cout << CipherNameOf(*cls) << '\t' << FileModeWord(mode) << '\t' << std::fixed
                  << std::setprecision(1) << mib / enc << '\t' << mib / dec << '\n';
    }
    return 0;
}

}  // namespace

Command BenchCommand() {
    return MakeCommand(SetupBench, RunBench);
}

}  // namespace lumvault::cli
