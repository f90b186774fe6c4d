// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/hex.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace lumvault::test {

// Gives the tests hex conversion, whole-file reading and writing, temporary folders and repeatable
// bytes. Bad hex, a file that cannot be opened for reading and a folder that cannot be made throw,
// so a test stops there instead of going on with wrong data. A TempDir owns its folder from
// constructor to destructor.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == ' ' || c == ':')
            continue;
        else
            throw std::invalid_argument("bad hex: " + std::string(hex));
        // -1 means no digit is waiting. For "4F", 4 is held first, then F gives 4 << 4 | 15 = 79.
        // Separators leave high alone, so "4 F" gives the same byte.
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd hex: " + std::string(hex));
    return out;
}

std::string ToHex(const std::uint8_t* data, std::size_t size) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    s.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}

std::filesystem::path TestDataDir() {
    return LUMVAULT_TEST_DATA_DIR;
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumvault-test-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so pattern holds the real folder name only
    // after this call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken rights away from the folder, which would stop the removal. The error
    // code keeps both calls from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> SeededBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(size);
    // The standard fixes mt19937's output, so equal seeds give equal bytes on every platform.
    for (auto& b : v) b = static_cast<std::uint8_t>(gen());
    return v;
}

}  // namespace lumvault::test
