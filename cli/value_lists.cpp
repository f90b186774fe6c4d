// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/value_lists.h"

namespace lumvault::cli {

WordList<TCipherMode> ModeWords() {
    return {"mode", FileModeChoices(), FileModeAlternatives(), FileModeOfWord};
}

WordList<TiffCompression> CompressionWords() {
    return {"compression", TiffCompressionChoices(), TiffCompressionAlternatives(),
            TiffCompressionFromName};
}

WordList<HidingContainer> FormatWords() {
    return {"format", HidingContainerChoices(), HidingContainerAlternatives(),
            HidingContainerOfWord};
}

}  // namespace lumvault::cli
