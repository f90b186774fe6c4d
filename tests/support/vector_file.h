// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reader of the known-answer files under tests/data/ciphers: a "# source" line, then sections
// "[ClassName]" holding cases of "Name = hex" lines. A case ends at its "Out" line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace lumvault::test {

struct VectorCase {
    std::string ClassName;
    std::string File;
    int Line = 0;
    std::map<std::string, std::string> Fields;  // Key, In, Out, IV, Mode ... as written
    bool Has(const std::string& name) const { return Fields.count(name) > 0; }
    std::vector<std::uint8_t> Bytes(const std::string& name) const;
};

// Shown in test names and failure messages instead of the object's bytes.
inline void PrintTo(const VectorCase& c, std::ostream* os) {
    *os << c.File << ":" << c.Line;
}

std::vector<VectorCase> ReadVectorFile(const std::filesystem::path& path);
std::vector<VectorCase> ReadAllVectorFiles(const std::filesystem::path& folder);

}  // namespace lumvault::test
