#pragma once
// Paths from the command line are bytes. Qt's file names are text, and Qt turns every byte that
// is not UTF-8 into U+FFFD: a cover named with such a byte could not be opened, and an output
// was written under another name. These load and save pictures under the exact bytes given.
#include <QImage>
#include <string>

#include "picture/picture_loader.h"
#include "picture/picture_saver.h"

namespace lumvault::cli {

// LoadCover and LoadCoverPicture for a path of any bytes.
CoverPicture LoadCoverAt(const std::string& path, const LoadOptions& options = {});
QImage LoadPictureAt(const std::string& path);

// SavePictureByExtension for a path of any bytes; the picture replaces path only once complete.
void SavePictureAt(const QImage& image, const std::string& path, TiffCompression compression,
                   const CoverExtras& extras = {});

}  // namespace lumvault::cli
