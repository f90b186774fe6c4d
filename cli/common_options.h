#pragma once
// Options several commands share, declared once each: --force and --quiet.
#include <string>

#include "cli/option_table.h"

namespace lumvault::cli {

void AddForceOption(OptionTable& table, bool& force);
void AddQuietOption(OptionTable& table, bool& quiet);

// An existing output is replaced only when asked: a failure naming the file otherwise.
void RefuseToReplace(const std::string& path, bool force);

}  // namespace lumvault::cli
