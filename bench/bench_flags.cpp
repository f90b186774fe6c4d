// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench/bench_flags.h"

#include <string_view>

namespace lumvault::bench {

// Builds a replacement argv: program name, then the defaults whose name up to '=' begins no word
// the user gave, then the user's words.
BenchFlags::BenchFlags(int argc, char** argv, const std::vector<std::string>& defaults) {
    words_.emplace_back(argc > 0 ? argv[0] : "bench");
    for (const std::string& flag : defaults) {
        const std::string_view name = std::string_view(flag).substr(0, flag.find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i) given = given || std::string_view(argv[i]).starts_with(name);
        if (!given) words_.push_back(flag);
    }
    for (int i = 1; i < argc; ++i) words_.emplace_back(argv[i]);
    // Taken only once words_ is complete, since a growing vector moves its strings. The closing
    // null is not counted in argc_.
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
    argc_ = static_cast<int>(words_.size());
}

}  // namespace lumvault::bench
