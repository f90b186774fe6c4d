#include "settings/program_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace lumvault {

std::string SettingsFilePath(const std::string& executablePath) {
    const std::filesystem::path exe(executablePath);
    const std::filesystem::path folder = exe.has_parent_path() ? exe.parent_path() : ".";
    // The file is replaced through a temporary file beside it, so the folder must be writable.
    if (::access(folder.c_str(), W_OK) == 0) return executablePath + ".seed";

    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        config = std::filesystem::path(home) / ".config";
    } else {
        config = std::filesystem::temp_directory_path();
    }
    const std::filesystem::path dir = config / "lumvault";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return (dir / "lumvault.seed").string();
}

}  // namespace lumvault
