// The Seed and Info commands: the settings dialog and the about box.
#include "app/about_box.h"
#include "app/app_defaults.h"
#include "app/main_window.h"
#include "app/settings_dialog.h"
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
    state_.Seed = chosen.BitSeedValue();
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
    Tsimplyabout about(QString::fromStdString(ReadSettings().WebAddress), openWeb_, this);
    about.exec();
}

}  // namespace lumvault
