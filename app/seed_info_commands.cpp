// The Seed and Info commands: the settings dialog and the about box.
#include "app/about_box.h"
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "settings/stored_settings.h"

namespace lumvault {

void Tfi::ShowSettings() {
    TForm2 dialog(prompter_, settingsPath_, state_.Seed, state_.MagicId, this);
    dialog.exec();
}

void Tfi::ShowAbout() {
    Tsimplyabout about(QString::fromStdString(ReadSettings().WebAddress), openWeb_, this);
    about.exec();
}

}  // namespace lumvault
