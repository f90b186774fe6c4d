// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/toolkit_history.h"

#include <QSettings>
#include <QTemporaryDir>

namespace lumvault {

void KeepToolkitHistoryPrivate() {
    // Removed when the program ends; only the user can enter it meanwhile.
    static QTemporaryDir folder;
    if (!folder.isValid()) return;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

}  // namespace lumvault
