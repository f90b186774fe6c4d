#pragma once
// Reveal for the command line: the configured settings first, then, unless told not to, a
// search for the seed, cipher and mode the picture was hidden with.
#include <functional>
#include <string>

#include "container/hidden_file.h"

namespace lumvault::cli {

enum class SearchUse {
    WhenNeeded,  // when the configured settings find no container or their check fails
    Always,      // straight away, and say what was found even when it is the configured
    Never,       // the configured settings only
};

struct RevealOutcome {
    enum class Kind { NoContainer, WrongPassword, Revealed };
    Kind Result = Kind::NoContainer;
    HiddenFileHeader Header;
    DecodedFile Decoded;
    std::string Notes;  // lines for standard error: what the search found, or could not
};

// The password is asked only once a container is there.
RevealOutcome RevealWithSearch(ConstPixelRows bitmap, const ContainerSettings& configured,
                               SearchUse use, const std::function<std::string()>& password);

}  // namespace lumvault::cli
