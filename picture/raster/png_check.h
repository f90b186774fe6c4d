// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A check of a PNG file's chunk list before Qt's reader sees it. libpng reserves a chunk's
// stated length before reading it, so a few bytes claiming a gigabyte-long chunk cost a
// gigabyte of memory; a chunk that claims more than the file holds is damaged and refused here.
#include <QByteArray>
#include <QString>

namespace lumvault {

// Throws PictureError naming path when a chunk before IEND states a length beyond the end of
// the file. Files that are not PNG at all are left to the reader's own message.
void CheckPngChunks(const QByteArray& data, const QString& path);

}  // namespace lumvault
