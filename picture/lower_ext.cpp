// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/lower_ext.h"

#include <QFileInfo>

namespace lumvault {

QString LowerExt(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    // A name ending in a dot gives ".", not an empty string; ".PNG" alone gives ".png".
    return name.mid(dot).toLower();
}

}  // namespace lumvault
