#pragma once
#include <optional>
#include <string>

namespace lumvault::cli {

// The password from the --password-file (its bytes less one trailing newline), else asked on the
// terminal without echo; an error when neither is possible.
std::string ReadPassword(const std::optional<std::string>& passwordFile);

}  // namespace lumvault::cli
