#pragma once
// Revealing with only the password: when the configured settings find no container, or its
// check does not match, the seed is found by the header's magic and the cipher and mode by the
// header's 24-bit check. The stored format is unchanged: none of these is stored.
#include <cstdint>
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
};

struct SettingsSearchResult {
    SearchOutcome Outcome = SearchOutcome::NoContainer;
    ContainerSettings Settings;       // what was found (Found, NoCheck)
    HiddenFileHeader Header;          // the header under the seed found (Found, NoCheck)
    std::vector<std::uint8_t> Plain;  // the revealed file (Found); the caller wipes it
    std::size_t SeedsTried = 0;       // seed candidates searched for a cipher and mode
};

struct SearchOptions {
    // The configured seed, cipher and mode were already tried and their check did not match:
    // that one combination is skipped.
    bool ConfiguredTried = false;
    // Worker threads; 0 means one per processor core.
    unsigned Workers = 0;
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

// "seed 3,1,4,0,5,2,7,6  magic 218893578  cipher Rijndael  mode cbc".
std::string DescribeSettings(const ContainerSettings& settings);

}  // namespace lumvault
