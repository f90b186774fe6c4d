// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Qt's file dialogs keep their history (the folders visited, the last one) in the user's
// configuration, where it would tell anyone who reads it where a secret file lay.
namespace lumvault {

// Sends Qt's own settings to a private folder that lives as long as the program and is removed
// with it, so no file dialog leaves a trace in the user's configuration. Call before the first
// dialog opens.
void KeepToolkitHistoryPrivate();

}  // namespace lumvault
