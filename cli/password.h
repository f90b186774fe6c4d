#pragma once
#include <string>

#include "cli/arguments.h"

namespace lumvault::cli {

// The password from --password-file (its bytes less one trailing newline), else asked on the
// terminal without echo; an error when neither is possible.
std::string ReadPassword(const Arguments& args);

}  // namespace lumvault::cli
