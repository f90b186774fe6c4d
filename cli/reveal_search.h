#pragma once
// Reveal for the command line: the configured settings first, then, unless told not to, a
// search for the seed, cipher and mode the picture was hidden with. A picture with no classic
// header under any seed is opened as a sealed one with the password.
#include <functional>
#include <optional>
#include <string>

#include "container/hidden_file.h"
#include "container/sealed_container.h"

namespace lumvault::cli {

enum class SearchUse {
    WhenNeeded,  // when the configured settings find no container or their check fails
    Always,      // straight away, and say what was found even when it is the configured
    Never,       // the configured settings only
};

struct RevealOutcome {
    enum class Kind {
        NoContainer,     // too small for a sealed file, or no container under the given settings
        WrongPassword,   // a classic container that no tried setting decrypts
        Revealed,        // the classic container's file, in Decoded
        NoSealedFile,    // no classic header; no sealed file opens with the password either
        SealedRevealed,  // the sealed file with its name and time, in Sealed
    };
    Kind Result = Kind::NoContainer;
    HiddenFileHeader Header;
    DecodedFile Decoded;
    std::optional<SealedFile> Sealed;
    std::string Notes;  // lines for standard error: what the search found, or could not
};

// The password is asked at most once, and only once a container may be there: a classic header
// under some seed, or room for a sealed file when no seed gives one. `use` steers the classic
// container only; a picture with no classic header is tried as sealed whatever it says.
RevealOutcome RevealWithSearch(ConstPixelRows bitmap, const ContainerSettings& configured,
                               SearchUse use, const std::function<std::string()>& password);

}  // namespace lumvault::cli
