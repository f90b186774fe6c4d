// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Options several commands share, declared once each: --force and --quiet; and the checks every
// command makes of its inputs and output before it asks for a password.
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "cli/password.h"
#include "platform/safe_file.h"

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

// The password file is an input too: replacing it would lose the password.
void AddPasswordInput(std::vector<NamedInput>& inputs, const PasswordOptions& password);

// A usage error naming the option when path exists and is no regular file: a FIFO would block
// for ever and a device read until memory runs out.
void CheckRegularFile(const std::string& path, const char* option);

// Without --force a file that appeared meanwhile under the output's name is kept.
inline Existing WhenItExists(bool force) {
    return force ? Existing::Replace : Existing::Keep;
}

}  // namespace lumvault::cli
