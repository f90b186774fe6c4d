#pragma once
// The program's keys in the settings file, with their defaults, and where the file lives.
#include <cstdint>
#include <string>

namespace lumvault {

struct SettingKeys {
    static constexpr const char* Algo = "algo";
    static constexpr const char* Magic = "magic";
    static constexpr const char* Mode = "mode";
    static constexpr const char* Seed = "seed";
    static constexpr const char* Tiff = "tiff";
    static constexpr const char* Password = "password";  // the password box's default text
    static constexpr const char* WebAddress = "url";     // the about box's web address
};

struct SettingDefaults {
    static constexpr std::int32_t Magic = 218893578;  // 0x0D0C0D0A
    static constexpr const char* Algo = "Gost";
    static constexpr std::int32_t Mode = 0;
    static constexpr std::int32_t Tiff = 0;
};

// The executable's full path with ".seed" appended when its folder is writable; otherwise
// "lumvault.seed" in the user's configuration folder (XDG_CONFIG_HOME or ~/.config), created
// when missing, so an installed program still keeps its settings.
std::string SettingsFilePath(const std::string& executablePath);

}  // namespace lumvault
