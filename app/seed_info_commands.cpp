// SPDX-License-Identifier: GPL-2.0-or-later
// The Seed and Info commands: the settings dialog and the about box.
#include "app/about_box.h"
#include "app/app_defaults.h"
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "flows/stored_choices.h"
#include "lumvault_version.h"
#include "settings/cfg.h"
#include "settings/stored_settings.h"

namespace lumvault {

void Tfi::ShowSettings() {
    StoredSettings shown = ReadSettings();
    shown.Seed = PackBitSeed(state_.Seed);
    shown.Magic = state_.MagicId;
    TForm2 dialog(prompter_, shown, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const StoredSettings& chosen = dialog.Chosen();
    state_.Seed = StoredBitSeed(chosen);
    state_.MagicId = chosen.Magic;
    try {
        TCFG cfg(settingsPath_);
        chosen.WriteDialogChoices(cfg);
        cfg.Commit();
    } catch (const std::exception& error) {
        _Log(QString::fromStdString(error.what()));
        prompter_.Message(MessageKind::Error, QString::fromLatin1(kProductName),
                          QString::fromStdString(error.what()));
    }
}

void Tfi::ShowAbout() {
    // The settings may name another address; without one, the project's own.
    QString address = QString::fromStdString(ReadSettings().WebAddress);
    if (address.isEmpty()) address = QString::fromLatin1(kProjectAddress);
    Tsimplyabout about(address, openWeb_, this);
    about.exec();
}

}  // namespace lumvault
