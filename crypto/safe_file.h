#pragma once
// Files written whole or not at all.
#include <cstdint>
#include <string>
#include <vector>

namespace lumvault {

// Writes bytes to a new temporary file in path's folder (created exclusively, readable by the
// owner only), flushes it, and renames it over path. On any failure the temporary file is
// removed, path is left as it was, and EFileError names the file.
void WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size);
inline void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    WriteFileReplacing(path, bytes.data(), bytes.size());
}

// The whole file, read to its end (pipes and FIFOs included); EFileError names the file when it
// cannot be read. The bytes start after `before` zero bytes, and the buffer keeps room for
// `spare` more past its end, so a caller can frame the file without copying it again.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t before = 0,
                                        std::size_t spare = 0);

}  // namespace lumvault
