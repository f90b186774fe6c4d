// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/tiff/tiff_compressions.h"

#include "platform/ignore_case.h"
#include "platform/word_lists.h"

namespace lumvault {

// Looks a compression word up in the shared table row by row, ignoring letter case, and builds the
// help and refusal texts from the same rows, so that the three cannot disagree.
std::optional<TiffCompression> TiffCompressionFromName(std::string_view name) {
    for (const TiffCompressionRow& row : kTiffCompressionRows) {
        if (EqualsIgnoreCase(name, row.Word)) return row.Compression;
    }
    return std::nullopt;
}

std::string TiffCompressionChoices() {
    return WordChoices(kTiffCompressionRows);
}

std::string TiffCompressionAlternatives() {
    return WordAlternatives(kTiffCompressionRows);
}

}  // namespace lumvault
