// SPDX-License-Identifier: GPL-2.0-or-later
// The command-line program's words: option parsing and the hex, seed, number and mode values,
// with one word a line of the input. Only UsageError may come out.
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/cli_settings.h"
#include "cli/option_table.h"
#include "crypto/cipher_registry.h"
#include "tests/fuzz/scratch_file.h"

namespace {

using lumvault::cli::UsageError;
using lumvault::fuzz::Require;

std::vector<std::string> Words(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            words.emplace_back();
        } else {
            words.back().push_back(static_cast<char>(data[i]));
        }
    }
    return words;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void CheckValues(const std::string& word) {
    try {
        const std::vector<std::uint8_t> bytes = lumvault::cli::ParseHex(word, "--key");
        static const char kDigits[] = "0123456789abcdef";
        std::string back;
        for (const std::uint8_t b : bytes) {
            back.push_back(kDigits[b >> 4]);
            back.push_back(kDigits[b & 15]);
        }
        Require(back == Lower(word), "hex parses to the bytes it spells");
    } catch (const UsageError& e) {
        // A key given on the command line never reaches a message: the same word with every
        // character swapped for another of its kind (hex digit or not) gets the same message.
        std::string disguised = word;
        for (char& c : disguised) {
            if (std::isxdigit(static_cast<unsigned char>(c))) {
                c = c == '0' ? '1' : '0';
            } else {
                c = c == 'x' ? 'y' : 'x';
            }
        }
        std::string other;
        try {
            (void)lumvault::cli::ParseHex(disguised, "--key");
        } catch (const UsageError& again) {
            other = again.what();
        }
        Require(other == e.what(), "a refused key is not repeated in the message");
    }
    try {
        const lumvault::BitSeed seed = lumvault::cli::ParseSeed(word);
        Require(lumvault::IsPermutation(seed), "an accepted seed is a permutation");
    } catch (const UsageError&) {
    }
    try {
        const std::int32_t value = lumvault::cli::ParseInt32(word, "--magic");
        Require(lumvault::cli::ParseInt32(std::to_string(value), "--magic") == value,
                "a number reads back from its decimal text");
    } catch (const UsageError&) {
    }
    try {
        const lumvault::TCipherMode mode = lumvault::cli::ParseMode(word);
        Require(word == lumvault::FileModeWord(mode), "a mode has the name it was parsed from");
    } catch (const UsageError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lumvault::RegisterCatalogue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> words = Words(data, size);
    for (const std::string& word : words) CheckValues(word);
    try {
        // Options of every kind, and the choices hide and reveal share, less the settings file,
        // which would read any file named.
        struct {
            std::string Cover;
            std::optional<std::string> Out;
            std::vector<std::string> Ciphers;
            bool Verbose = false;
            lumvault::cli::ChoiceOptions Choices;
        } options;
        lumvault::cli::OptionTable table("fuzz", "parse every kind of option", "");
        table.Required(options.Cover, "cover", "IMG", "a required value");
        table.Optional(options.Out, "out", "OUT", "an optional value");
        table.Repeated(options.Ciphers, "cipher-list", "NAME", "a repeated value");
        table.Switch(options.Verbose, "verbose", "a switch");
        lumvault::cli::AddChoiceOptions(table, options.Choices);
        table.Parse(words);
        options.Choices.Settings.reset();
        (void)lumvault::cli::ResolveChoices(options.Choices);
    } catch (const UsageError&) {
    }
    return 0;
}
