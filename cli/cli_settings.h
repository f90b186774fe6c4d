// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The hide and reveal choices: options first, then the desktop program's settings file (read
// only), then the built-in defaults.
#include <optional>
#include <string>

#include "cli/option_table.h"
#include "container/hidden_file.h"
#include "crypto/cipher_mode.h"
#include "settings/hiding_containers.h"

namespace lumvault::cli {

// The options hide and reveal share.
struct ChoiceOptions {
    std::optional<std::string> Cipher;
    std::optional<TCipherMode> Mode;
    std::optional<std::string> Seed;
    std::optional<std::string> Magic;
    std::optional<std::string> Settings;
    std::optional<HidingContainer> Format;  // hide only
};
void AddChoiceOptions(OptionTable& table, ChoiceOptions& options);
// --format, for hide.
void AddFormatOption(OptionTable& table, ChoiceOptions& options);

struct HideRevealChoices {
    ContainerSettings Container;
    bool Sealed = false;           // hide in the sealed container
    int TiffCompressionIndex = 0;  // -1: an uncompressed TIFF
};

HideRevealChoices ResolveChoices(const ChoiceOptions& options);

}  // namespace lumvault::cli
