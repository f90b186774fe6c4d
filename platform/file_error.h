// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The exception of the file layer.
#include <stdexcept>

namespace lumvault {

// A file that cannot be opened, created, read or written; the message names the file.
class EFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace lumvault
