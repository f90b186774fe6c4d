#pragma once
// The settings a command reads at its start, each read in its own batch of the settings file.
#include <QString>
#include <string>

#include "crypto/cipher_mode.h"

namespace lumvault {

// Indices 0..4 name cmCTS..cmECB; anything else (only a hand-edited file holds one) is taken
// as cmCTS rather than handed on to select a MAC form or no coding at all.
TCipherMode ModeFromIndex(int index);

struct CipherSettings {
    std::string CipherName;
    TCipherMode Mode = TCipherMode::cmCTS;
    QString DefaultPassword;
};

CipherSettings ReadCipherSettings(const std::string& settingsPath);
int ReadTiffCompression(const std::string& settingsPath);
QString ReadWebAddress(const std::string& settingsPath);

}  // namespace lumvault
