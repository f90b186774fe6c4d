// SPDX-License-Identifier: GPL-2.0-or-later
#include "flows/stored_choices.h"

namespace lumvault {

// Translates stored settings into the container settings by building on one another: the index
// lookup yields nothing for an unknown mode, and the fallback here keeps that from reaching
// callers.
TCipherMode ModeFromIndex(std::int32_t index) {
    return FileModeAt(index).value_or(TCipherMode::cmCTS);
}

TCipherMode StoredMode(const StoredSettings& stored) {
    return ModeFromIndex(stored.Mode);
}

BitSeed StoredBitSeed(const StoredSettings& stored) {
    return UnpackBitSeed(stored.Seed);
}

ContainerSettings ContainerSettingsOf(const StoredSettings& stored) {
    ContainerSettings c;
    // Name and magic pass through unchecked; only the mode has a fallback here.
    c.CipherName = stored.Algo;
    c.Mode = StoredMode(stored);
    c.Seed = StoredBitSeed(stored);
    c.Magic = stored.Magic;
    return c;
}

}  // namespace lumvault
