// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one error of the picture layer: a picture that cannot be read or written. The message
// names the file and says what went wrong, ready for an error box or a command-line line.
#include <stdexcept>
#include <string>

class QString;

namespace lumvault {

class PictureError final : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    explicit PictureError(const QString& message);
};

}  // namespace lumvault
