// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Options several commands share, declared once each: --force and --quiet; and the check every
// command makes of its output before it asks for a password.
#include <string>
#include <vector>

#include "cli/option_table.h"

namespace lumvault::cli {

void AddForceOption(OptionTable& table, bool& force);
void AddQuietOption(OptionTable& table, bool& quiet);

// A file the command reads, with the option that named it.
struct NamedInput {
    std::string Option;  // "--file"
    std::string Path;
};

// Before any password is asked or long work done: the output is none of the command's inputs
// (a usage error naming the option, by path, link or hard link), its folder can be written,
// and what is there is nothing or a writable regular file that --force lets it replace.
void CheckOutput(const std::string& out, bool force, const std::vector<NamedInput>& inputs);

}  // namespace lumvault::cli
