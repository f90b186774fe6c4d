// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Revealing with only the password: when the configured settings find no container, or its
// check does not match, the seed is found by the header's magic and the cipher and mode by the
// header's 24-bit check. The stored format is unchanged: none of these is stored.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "container/hidden_file.h"
#include "container/seed_search.h"
#include "container/work_control.h"

namespace lumvault {

struct CipherPair {
    const CipherClass* Class;
    TCipherMode Mode;
};

// Every registered cipher in each of the five file modes, in the order worth trying: the
// configured cipher in the configured mode, then in its other modes, then the other ciphers in
// catalogue order, each in the modes' order (cts, cbc, cfb, ofb, ecb). An unknown configured
// name means the manager's default cipher, as when revealing.
std::vector<CipherPair> CipherSearchOrder(std::string_view configuredCipher,
                                          TCipherMode configuredMode);

enum class SearchOutcome {
    Found,        // Settings reveal the file and its check matches; Plain holds it
    NoContainer,  // no seed gives a header with the configured magic
    NoCheck,      // a container, but it stores no check, so its cipher and mode cannot be found;
                  // Settings hold the seed found with the configured cipher and mode
    NotFound,     // no seed, cipher and mode match the check: a wrong password
    Stopped,      // the search was asked to stop
    Bounded,      // none matched within SearchOptions::MaxWork, and settings remain untried
};

struct SettingsSearchResult {
    SearchOutcome Outcome = SearchOutcome::NoContainer;
    ContainerSettings Settings;       // what was found (Found, NoCheck)
    HiddenFileHeader Header;          // the header under the seed found (Found, NoCheck)
    std::vector<std::uint8_t> Plain;  // the revealed file (Found); the caller wipes it
    std::size_t SeedsTried = 0;       // seed candidates searched for a cipher and mode
    std::int64_t PairsTried = 0;      // seed, cipher and mode combinations whose check was tested
};

// A 24-bit check matches a wrong password by chance once in 2^24 tries: after `pairsTried`
// tries, about once in the returned number of searches.
std::int64_t ChanceMatchOneIn(std::int64_t pairsTried);

// The bytes a search decrypts by default, over every seed, cipher and mode together: a wrong
// password costs at most about half a minute of one processor core, however many seeds a
// picture's header fits (a crafted one fits every seed of the magic and claims the largest size).
inline constexpr std::int64_t kDefaultSearchWork = std::int64_t{512} << 20;

struct SearchOptions {
    // The configured seed, cipher and mode were already tried and their check did not match:
    // that one combination is skipped.
    bool ConfiguredTried = false;
    // Worker threads; 0 means one per processor core.
    unsigned Workers = 0;
    // The most bytes decrypted in all (0: no bound). Seeds and pairs are taken in their order
    // until the next would pass it; when any remain, a search without a match ends Bounded.
    std::int64_t MaxWork = kDefaultSearchWork;
    // Told on the searching thread as the search starts on each seed: its place in the order
    // (from 0), how many seeds are searched, and the seed.
    std::function<void(std::size_t index, std::size_t count, const BitSeed& seed)> OnSeed;
};

// Searches the seeds that give a header with the configured magic (FindSeedCandidates' order)
// and, for each one whose container stores a check, every cipher and mode (CipherSearchOrder)
// until one matches. The password is stretched once and each cipher's key loaded once per
// worker; the pairs run on several threads. Plain bytes are wiped wherever they were held.
// Progress, reported now and then on the calling thread, counts bytes decrypted so far and in
// all; a stop abandons the pairs under way and ends the search with SearchOutcome::Stopped.
SettingsSearchResult SearchSettings(ConstPixelRows bitmap, std::string_view password,
                                    const ContainerSettings& configured,
                                    const WorkControl& control = {},
                                    const SearchOptions& options = {});

// "3,1,4,0,5,2,7,6".
std::string SeedText(const BitSeed& seed);

// "seed 3,1,4,0,5,2,7,6  magic 218893578  cipher Rijndael  mode cbc".
std::string DescribeSettings(const ContainerSettings& settings);

}  // namespace lumvault
