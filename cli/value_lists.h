// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The fixed lists of words options take, each from its list's own table.
#include "cli/option_table.h"
#include "crypto/cipher_mode.h"
#include "picture/tiff/tiff_compressions.h"
#include "settings/hiding_containers.h"

namespace lumvault::cli {

// --mode: the modes a file is hidden or encrypted in.
WordList<TCipherMode> ModeWords();
// --compression: the TIFF compressions, in any letter case.
WordList<TiffCompression> CompressionWords();
// --format: the containers a file is hidden in.
WordList<HidingContainer> FormatWords();

}  // namespace lumvault::cli
