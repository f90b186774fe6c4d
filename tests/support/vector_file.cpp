// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/vector_file.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "tests/support/hex.h"

namespace lumvault::test {
namespace {

// Known-answer files become a flat list of cases: the .vec files of a folder are parsed one after
// another, and each case keeps its fields as trimmed text. Hex is decoded only when a test calls
// Bytes, so a bad digit shows up there and not while reading.
std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::vector<std::uint8_t> VectorCase::Bytes(const std::string& name) const {
    auto it = Fields.find(name);
    if (it == Fields.end()) throw std::out_of_range(name + " missing in " + File);
    return FromHex(it->second);
}

std::vector<VectorCase> ReadVectorFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::vector<VectorCase> cases;
    VectorCase current;
    std::string section;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // Fields gathered without an "Out" line are dropped here, so they cannot leak into the
            // next section's first case.
            current = VectorCase{};
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": no '='");
        }
        // A case is reported by the line of its first field, not by that of its "Out".
        if (current.Fields.empty()) current.Line = number;
        const std::string name = Trim(line.substr(0, eq));
        current.Fields[name] = Trim(line.substr(eq + 1));
        // "Out" has to come last, as any field after it belongs to the next case. The section
        // stays in force, so one heading can serve many cases.
        if (name == "Out") {
            current.ClassName = section;
            current.File = path.filename().string();
            cases.push_back(current);
            current = VectorCase{};
        }
    }
    return cases;
}

std::vector<VectorCase> ReadAllVectorFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".vec") files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the order of the cases the same from
    // run to run.
    std::sort(files.begin(), files.end());
    std::vector<VectorCase> all;
    for (const auto& f : files) {
        auto cases = ReadVectorFile(f);
        all.insert(all.end(), cases.begin(), cases.end());
    }
    return all;
}

}  // namespace lumvault::test
