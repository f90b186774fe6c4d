// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a command's password comes from: never the command line or the environment, where other
// users and the shell's history could see it.
#include <optional>
#include <string>

#include "cli/option_table.h"

namespace lumvault::cli {

struct PasswordOptions {
    std::optional<std::string> File;
};
void AddPasswordOption(OptionTable& table, PasswordOptions& options);

enum class PasswordUse {
    Existing,  // decrypting: asked once
    New,       // encrypting: asked twice, an empty or mismatched answer refused
};

// The password from --password-file (its bytes less one trailing newline; "-" reads standard
// input to its end), else asked on the terminal without echo. Without either it is a usage error
// naming --password-file.
std::string ReadPassword(const PasswordOptions& options, PasswordUse use);

// The usage error ReadPassword would give, raised before any long work.
void RequirePasswordSource(const PasswordOptions& options);

// Whether --password-file takes standard input, which then cannot carry anything else.
bool PasswordFromStandardInput(const PasswordOptions& options);

}  // namespace lumvault::cli
