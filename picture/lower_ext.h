// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// File-name extensions as the loaders and savers compare them.
#include <QString>

namespace lumvault {

// The file name's extension including its dot, in lower case ("photo.TIFF" gives ".tiff");
// empty when the name has no dot. Only the last dot of the file name counts, never a dot in a
// folder name.
QString LowerExt(const QString& path);

}  // namespace lumvault
