// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A private folder for harnesses whose code under test reads its input from a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace lumvault::fuzz {

// One folder per process (libFuzzer's -jobs and -fork run several), under
// LUMVAULT_FUZZ_SCRATCH when set (scripts/fuzz points it into its own working folder, which it
// removes even after a crash), else in memory where the system offers it; removed when the
// process ends normally.
inline const std::filesystem::path& ScratchFolder() {
    // Never destroyed, so that the exit handler below still finds it after the static
    // destructors have run.
    static const std::filesystem::path* const folder = [] {
        const char* chosen = std::getenv("LUMVAULT_FUZZ_SCRATCH");
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (chosen != nullptr && chosen[0] != '\0') {
            base = chosen;
        } else if (std::filesystem::is_directory("/dev/shm")) {
            base = "/dev/shm";
        }
        auto* made =
            new std::filesystem::path(base / ("lumvault-fuzz-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*made);
        return made;
    }();
    static const bool cleanup = [] {
        return std::atexit([] {
                   std::error_code ignored;
                   std::filesystem::remove_all(*folder, ignored);
               }) == 0;
    }();
    (void)cleanup;
    return *folder;
}

// Replaces the named scratch file by the bytes and returns its path.
inline std::string WriteScratchFile(const std::string& name, const std::uint8_t* data,
                                    std::size_t size) {
    const std::string path = (ScratchFolder() / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
        std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

// A property the code under test must keep; a broken one is a finding like a crash.
inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace lumvault::fuzz
