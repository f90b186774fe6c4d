// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The password questions of hide and reveal.
#include <QString>
#include <optional>

#include "app/prompter.h"

namespace lumvault {

// The password to hide a file under. It is asked twice ("Repeat the password") so a typing
// slip cannot lock the file away; a mismatch or an empty password is refused with a message and
// asked again. Nothing when the user cancels either box. Both boxes start with preset.
std::optional<QString> AskNewPassword(Prompter& prompter, const QString& preset);

// The password to reveal with, asked once; nothing when cancelled.
std::optional<QString> AskPassword(Prompter& prompter, const QString& preset);

}  // namespace lumvault
