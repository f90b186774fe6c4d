/*
 * Reads the settings a command needs from the settings file at the given path. Each reader builds
 * its own TCFG, fetches its keys with a default for each, commits after the last read and returns
 * plain values, so the readers share no state and can be called in any order.
 */
#include "app/command_settings.h"

#include "app/app_defaults.h"
#include "settings/cfg.h"
#include "settings/program_settings.h"

namespace lumvault {

TCipherMode ModeFromIndex(int index) {
    // Both ends are tested before the cast, which would accept any int: 4 gives cmECB, while -1
    // and 5 give cmCTS.
    if (index < 0 || index > static_cast<int>(TCipherMode::cmECB)) return TCipherMode::cmCTS;
    return static_cast<TCipherMode>(index);
}

CipherSettings ReadCipherSettings(const std::string& settingsPath) {
    TCFG cfg(settingsPath);
    CipherSettings settings;
    settings.CipherName = cfg.GetStr(SettingKeys::Algo, SettingDefaults::Algo);
    settings.Mode = ModeFromIndex(cfg.GetInt(SettingKeys::Mode, SettingDefaults::Mode));
    settings.DefaultPassword =
        QString::fromStdString(cfg.GetStr(SettingKeys::Password, kDefaultPassword));
    cfg.Commit();
    return settings;
}

int ReadTiffCompression(const std::string& settingsPath) {
    TCFG cfg(settingsPath);
    const int compression = cfg.GetInt(SettingKeys::Tiff, SettingDefaults::Tiff);
    cfg.Commit();
    return compression;
}

QString ReadWebAddress(const std::string& settingsPath) {
    TCFG cfg(settingsPath);
    const std::string address = cfg.GetStr(SettingKeys::WebAddress, kDefaultWebAddress);
    cfg.Commit();
    return QString::fromStdString(address);
}

}  // namespace lumvault
