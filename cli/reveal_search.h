// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reveal for the command line, in the order of cost: the classic container under the configured
// settings, then the sealed container (one key derivation), then, unless told not to, a search
// for the seed, cipher and mode a classic picture was hidden with.
#include <functional>
#include <optional>
#include <string>

#include "container/hidden_file.h"
#include "container/sealed_container.h"
#include "container/work_control.h"

namespace lumvault::cli {

enum class SearchUse {
    WhenNeeded,  // last, when neither the configured settings nor the sealed container open it
    Always,      // first (it begins with the configured settings), and say what was found
    Never,       // the configured settings and the sealed container only
};

struct RevealOutcome {
    enum class Kind {
        NoContainer,     // too small for a sealed file and no classic header under the settings
                         // tried, or a classic header only under settings not searched
        WrongPassword,   // a classic container that no tried setting decrypts
        Revealed,        // the classic container's file, in Decoded
        NoSealedFile,    // no classic header under any seed, and no sealed file opens
        SealedRevealed,  // the sealed file with its name and time, in Sealed
    };
    Kind Result = Kind::NoContainer;
    HiddenFileHeader Header;
    DecodedFile Decoded;
    std::optional<SealedFile> Sealed;
    std::string Notes;  // lines for standard error: what the search found, or could not
};

// How a search shows itself: progress and stop, and the seed being searched.
struct SearchReport {
    WorkControl Control;
    std::function<void(std::size_t index, std::size_t count, const BitSeed& seed)> OnSeed;
};

// The password is asked at most once, and only when a container may be there: a classic header
// under some seed, or room for a sealed file. `use` places the search; the sealed container is
// tried whatever it says.
RevealOutcome RevealWithSearch(ConstPixelRows bitmap, const ContainerSettings& configured,
                               SearchUse use, const std::function<std::string()>& password,
                               const SearchReport& report = {});

}  // namespace lumvault::cli
