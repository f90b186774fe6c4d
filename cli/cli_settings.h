#pragma once
// The hide and reveal choices: options first, then the desktop program's settings file (read
// only), then the built-in defaults.
#include <string>

#include "cli/arguments.h"
#include "container/hidden_file.h"

namespace lumvault::cli {

struct HideRevealChoices {
    ContainerSettings Container;
    int TiffCompressionIndex = 0;
};

HideRevealChoices ResolveChoices(const Arguments& args);

}  // namespace lumvault::cli
