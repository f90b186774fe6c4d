// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/arguments.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>

#include "cli/value_lists.h"
#include "crypto/cipher_registry.h"

namespace lumvault::cli {

// Turns the text of option values into typed values, throwing UsageError for text that does not
// fit. Ciphers and modes are looked up by word, while hex strings, seeds and integers are checked
// piece by piece, with ParseSeed passing each entry through ParseInt32. Where a parser takes a
// what argument, it opens the error message, so one parser can serve several options.
const CipherClass& ParseCipher(const std::string& name) {
    if (const CipherClass* cls = FindCipherClass(name)) return *cls;
    std::string valid;
    for (const auto& entry : CipherEntries()) {
        valid += valid.empty() ? "" : ", ";
        valid += entry.Name;
    }
    throw UsageError("unknown cipher '" + name + "'; valid names: " + valid);
}

std::vector<std::uint8_t> ParseHex(const std::string& text, const std::string& what) {
    std::vector<std::uint8_t> out;
    // An even length also keeps text[i + 1] below in range. Empty text passes and gives an empty
    // vector.
    if (text.size() % 2 != 0) throw UsageError(what + " must have an even number of hex digits");
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // isxdigit is undefined for negative values, which a plain char can hold, hence the
        // unsigned casts.
        const auto hi = static_cast<unsigned char>(text[i]);
        const auto lo = static_cast<unsigned char>(text[i + 1]);
        if (!std::isxdigit(hi) || !std::isxdigit(lo)) {
            // The text may be a key: say where it goes wrong, never what it says.
            const std::size_t at = std::isxdigit(hi) ? i + 2 : i + 1;
            // Positions count from 1: "0g" reports character 2 and "g0" character 1.
            throw UsageError(what + " is not hexadecimal (character " + std::to_string(at) + ")");
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

TCipherMode ParseMode(const std::string& text) {
    if (const std::optional<TCipherMode> mode = FileModeOfWord(text)) return *mode;
    throw UsageError(ModeWords().Refusal(text));
}

BitSeed ParseSeed(const std::string& text) {
    BitSeed seed{};
    std::stringstream in(text);
    std::string item;
    std::size_t count = 0;
    while (std::getline(in, item, ',')) {
        // Checked before the write, so a ninth entry is refused instead of landing past the end of
        // seed.
        if (count == 8) throw UsageError("--seed takes exactly eight numbers");
        const std::int32_t value = ParseInt32(item, "--seed entry");
        if (value < 0 || value > 7) throw UsageError("--seed entries must lie in 0..7");
        seed[count++] = static_cast<std::uint8_t>(value);
    }
    // Catches lists that end early: "0,1,2" leaves the loop with count at 3.
    if (count != 8) throw UsageError("--seed takes exactly eight numbers");
    // A seed that repeats a bit loses the bits it leaves out: refuse it rather than hide badly.
    if (!IsPermutation(seed)) throw UsageError("--seed must be a permutation of 0..7");
    return seed;
}

std::int32_t ParseInt32(const std::string& text, const std::string& what) {
    // strtoll would read empty text as 0 and stop at its terminator, which the test below would
    // accept.
    if (text.empty()) throw UsageError(what + " is empty");
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would look like a new one.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // *end catches trailing characters, as in "12x". 2147483648 fits a long long and is turned
    // away only by the range test.
    if (errno != 0 || end == nullptr || *end != '\0' ||
        value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        throw UsageError(what + " is not a 32-bit number: '" + text + "'");
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace lumvault::cli
