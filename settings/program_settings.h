// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the settings file lives.
#include <string>

namespace lumvault {

// The executable's full path with ".seed" appended when its folder is writable and not one the
// package manager owns (/usr, /bin, /sbin); otherwise "lumvault.seed" in the user's
// configuration folder (XDG_CONFIG_HOME or ~/.config), so an installed program still keeps its
// settings. Never a shared folder such as the temporary one. Makes nothing: for programs that
// only read the file.
std::string SettingsFilePath(const std::string& executablePath);

// SettingsFilePath, with the folder made when the file goes into the user's configuration folder
// and that has none for it yet: for the program that writes the file.
std::string SettingsFilePathForWriting(const std::string& executablePath);

}  // namespace lumvault
