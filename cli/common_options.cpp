// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/common_options.h"

#include <filesystem>

#include "cli/arguments.h"
#include "platform/output_path.h"

namespace lumvault::cli {

void AddForceOption(OptionTable& table, bool& force) {
    table.Switch(force, "force", "replace the output when it exists (never one of the inputs)");
}

void AddQuietOption(OptionTable& table, bool& quiet) {
    table.Switch(quiet, "quiet", "print no progress and no informational lines");
}

// The inputs are checked before the path itself and without regard to force, so even --force
// cannot make a command overwrite what it reads.
void CheckOutput(const std::string& out, bool force, const std::vector<NamedInput>& inputs) {
    for (const NamedInput& input : inputs) {
        std::error_code ec;
        // Compares the files themselves, not the spelling, so a link or a relative path to an
        // input is caught too. The error_code overload returns false instead of throwing when out
        // does not exist yet.
        if (std::filesystem::equivalent(out, input.Path, ec)) {
            throw UsageError("--out names the same file as " + input.Option + " ('" + input.Path +
                             "'); choose another output");
        }
    }
    CheckOutputPath(out, force);
}

void AddPasswordInput(std::vector<NamedInput>& inputs, const PasswordOptions& password) {
    // A password read from standard input has no file that the output could replace.
    if (password.File && !PasswordFromStandardInput(password)) {
        inputs.push_back({"--password-file", *password.File});
    }
}

void CheckRegularFile(const std::string& path, const char* option) {
    if (!IsRegularOrAbsent(path)) {
        throw UsageError(std::string(option) + " '" + path + "' is not a regular file");
    }
}

}  // namespace lumvault::cli
