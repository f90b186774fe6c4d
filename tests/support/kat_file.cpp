// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/kat_file.h"

#include <fstream>
#include <stdexcept>

namespace lumvault::test {

// Collects fields into one map and moves it to the result at a blank line or the end of the file.
// Repeated blank lines add no empty records, and a name repeated within a record keeps its last
// value.
std::vector<KatRecord> ReadKatFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::vector<KatRecord> records;
    KatRecord current;
    std::string line;
    auto flush = [&] {
        if (!current.empty()) records.push_back(current);
        current.clear();
    };
    while (std::getline(in, line)) {
        // In a file with CRLF endings a blank line arrives as a lone '\r' and would otherwise not
        // end the record.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        auto trim = [](std::string s) {
            const auto a = s.find_first_not_of(' ');
            if (a == std::string::npos) return std::string();
            return s.substr(a, s.find_last_not_of(' ') - a + 1);
        };
        current[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    // The last record may have no blank line after it.
    flush();
    return records;
}

}  // namespace lumvault::test
