// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/program_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace lumvault {
namespace {

// Folders the package manager owns. A program installed there keeps its settings in the user's
// configuration folder even when it runs as root and could write beside itself: a file left in
// /usr/bin would outlive the package and be shared by every user.
bool IsSystemProgramFolder(const std::filesystem::path& folder) {
    const std::string text = folder.lexically_normal().string();
    for (const std::string root : {"/usr", "/bin", "/sbin"}) {
        if (text == root || text.rfind(root + "/", 0) == 0) return true;
    }
    return false;
}

// The user's configuration folder: an absolute XDG_CONFIG_HOME, else ~/.config from HOME or,
// where HOME is unset (cron, some services), from the account's entry. Never a shared folder:
// empty when none of them gives one.
std::filesystem::path UserConfigFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".config";
    }
    if (const passwd* account = ::getpwuid(::getuid());
        account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
        return std::filesystem::path(account->pw_dir) / ".config";
    }
    return {};
}

// Where the settings file lives and, when that is in the user's configuration folder, the
// folder it needs.
struct SettingsPlace {
    std::string File;
    std::filesystem::path FolderToMake;
};

SettingsPlace FindSettingsPlace(const std::string& executablePath) {
    const std::filesystem::path exe(executablePath);
    const std::filesystem::path folder = exe.has_parent_path() ? exe.parent_path() : ".";
    // The file is replaced through a temporary file beside it, so the folder must be writable.
    const bool besideUs = ::access(folder.c_str(), W_OK) == 0 &&
                          !IsSystemProgramFolder(std::filesystem::absolute(folder));
    if (besideUs) return {executablePath + ".seed", {}};

    const std::filesystem::path config = UserConfigFolder();
    // With no configuration folder at all the name beside the executable stays: reading it gives
    // the built-in values, and a write fails with a message naming it, rather than landing in a
    // folder other users can write to.
    if (config.empty()) return {executablePath + ".seed", {}};
    const std::filesystem::path dir = config / "lumvault";
    return {(dir / "lumvault.seed").string(), dir};
}

}  // namespace

std::string SettingsFilePath(const std::string& executablePath) {
    return FindSettingsPlace(executablePath).File;
}

std::string SettingsFilePathForWriting(const std::string& executablePath) {
    SettingsPlace place = FindSettingsPlace(executablePath);
    if (!place.FolderToMake.empty()) {
        // A folder that cannot be made shows when the file is written, with the file's name.
        std::error_code ec;
        std::filesystem::create_directories(place.FolderToMake, ec);
    }
    return std::move(place.File);
}

}  // namespace lumvault
