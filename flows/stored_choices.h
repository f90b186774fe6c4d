// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the stored settings mean to hide and reveal: the chaining mode a stored index names, the
// bit seed a stored number packs, and the container settings both flows take.
#include <cstdint>

#include "container/bit_carrier.h"
#include "container/hidden_file.h"
#include "crypto/cipher_mode.h"
#include "settings/stored_settings.h"

namespace lumvault {

// A mode index names its row of kFileModeRows (cmCTS..cmECB); any other stored value (only a
// hand-edited file holds one) is taken as cmCTS rather than selecting a MAC form or no coding
// at all.
TCipherMode ModeFromIndex(std::int32_t index);
TCipherMode StoredMode(const StoredSettings& stored);
BitSeed StoredBitSeed(const StoredSettings& stored);

// Cipher name, mode, bit seed and magic number.
ContainerSettings ContainerSettingsOf(const StoredSettings& stored);

}  // namespace lumvault
