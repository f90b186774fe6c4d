// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// File names on this system are bytes. Qt's are text, and Qt turns every byte that is not UTF-8
// into U+FFFD: a cover named with such a byte could not be opened, and an output was written
// under another name. These load and save pictures under the exact bytes given (a command-line
// argument, a dropped file's address).
#include <QByteArray>
#include <QImage>
#include <QString>
#include <string>

#include "picture/picture_loader.h"
#include "picture/picture_saver.h"

namespace lumvault {

// The bytes of the file Qt names as `shown`. Where Qt's text lost bytes that are not UTF-8 (each
// became U+FFFD), as in the names a file dialog lists, each such part of the path is the one
// entry of its folder that reads as the same text; a part that matches no entry, or several,
// stays as Qt would write it.
QByteArray FileNameBytes(const QString& shown);

// LoadCover and LoadCoverPicture for a path of any bytes.
CoverPicture LoadCoverAt(const std::string& path, const LoadOptions& options = {});
QImage LoadPictureAt(const std::string& path);

// SavePictureByExtension for a path of any bytes; the picture replaces path only once complete.
void SavePictureAt(const QImage& image, const std::string& path, TiffCompression compression,
                   const CoverExtras& extras = {});

}  // namespace lumvault
