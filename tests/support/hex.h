// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small helpers shared by the test suites.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace lumvault::test {

std::vector<std::uint8_t> FromHex(std::string_view hex);
std::string ToHex(const std::uint8_t* data, std::size_t size);
inline std::string ToHex(const std::vector<std::uint8_t>& v) {
    return ToHex(v.data(), v.size());
}

// The folder of committed test data (known-answer files, picture fixtures).
std::filesystem::path TestDataDir();

// For the child of a death test, which leaves through _Exit and so never runs TempDir's
// destructor: runs work, removes folder itself and gives back work's exit code.
template <typename Work>
int RunThenRemove(const std::filesystem::path& folder, Work work) {
    const int code = work();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return code;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Bytes from a seeded generator; tests print the seed so a failure can be replayed.
std::vector<std::uint8_t> SeededBytes(std::size_t size, std::uint32_t seed);

}  // namespace lumvault::test
