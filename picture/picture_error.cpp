// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/picture_error.h"

#include <QString>

namespace lumvault {

// Converts a Qt message to the UTF-8 std::string that std::runtime_error stores.
PictureError::PictureError(const QString& message) : std::runtime_error(message.toStdString()) {}

}  // namespace lumvault
