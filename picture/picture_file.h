// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whole picture files read into memory for the decoders that work on bytes.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace lumvault {

// Opens file (already named path) for reading; PictureError naming the file when it cannot be
// opened or is larger than any picture the program accepts could be.
void OpenPictureFile(QFile& file, const QString& path);

// The file's bytes; PictureError naming the file when it cannot be opened or read, or when it
// is larger than any picture the program accepts could be.
QByteArray ReadPictureFile(const QString& path);

}  // namespace lumvault
