// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reader of "Name = value" known-answer files (the NIST style): records are separated by blank
// lines, "#" starts a comment line.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lumvault::test {

using KatRecord = std::map<std::string, std::string>;
std::vector<KatRecord> ReadKatFile(const std::filesystem::path& path);

}  // namespace lumvault::test
