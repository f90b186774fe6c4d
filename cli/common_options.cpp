#include "cli/common_options.h"

#include <filesystem>
#include <stdexcept>

namespace lumvault::cli {

void AddForceOption(OptionTable& table, bool& force) {
    table.Switch(force, "force", "replace the output when it exists");
}

void AddQuietOption(OptionTable& table, bool& quiet) {
    table.Switch(quiet, "quiet", "print no progress and no informational lines");
}

void RefuseToReplace(const std::string& path, bool force) {
    std::error_code ec;
    if (!force && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        throw std::runtime_error("'" + path + "' exists; give --force to replace it");
    }
}

}  // namespace lumvault::cli
