// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a picture format is to this program, in one table: its name, the extensions that select
// it, how a cover picture of it is loaded and how the working picture is saved as it. The load
// filter, the savable types, the command line's output check and the fuzz targets all derive
// from this table, so a new format is one row in picture_formats.cpp.
#include <QImage>
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

#include "picture/cover_picture.h"
#include "picture/picture_saver.h"

namespace lumvault {

struct PictureFormat {
    // Lower case, as the fuzz targets are named (picture_<name>); shown in upper case.
    std::string_view Name;
    // Lower case with the dot; the first one names files the program makes of this type.
    QStringList Extensions;
    // The whole file at path into the working format, upright, with the alpha channel and colour
    // profile the format can hold (PictureError on any fault); null when the format is never
    // read. The metadata is read apart, only when asked (picture_loader.h).
    CoverPicture (*Load)(const QString& path);
    // Writes the picture to path through a replacing file, with what of extras the format can
    // hold; null when the format is never written. Only lossless formats have one.
    void (*Save)(const QImage& image, const QString& path, TiffCompression compression,
                 const CoverExtras& extras);
    // Every pixel read back exactly as written, so hidden bits survive a save.
    bool Lossless;
    // Save writes the cover's alpha channel, colour profile and metadata (CoverExtras) too.
    bool KeepsExtras;
    // Load or Save draws with Qt's painter (whose fonts need the application object) or goes
    // through Qt's image plugins, so a QGuiApplication must exist first. The other formats
    // work on a bare QImage.
    bool NeedsGuiApplication;
};

// Every format, in the order the load filter and the messages list them.
const std::vector<PictureFormat>& PictureFormats();

// The format that the path's extension selects (compared in lower case), or null.
const PictureFormat* PictureFormatOfPath(const QString& path);

// Whether the path's extension names a JPEG, the one format whose own coefficients can carry a
// sealed file.
bool IsJpegPath(const QString& path);

// The format of the given name, or null.
const PictureFormat* PictureFormatNamed(std::string_view name);

// "BMP, JPEG, TIFF, PNG, WEBP, WMF and EMF": the names of the loadable formats, for messages.
QString LoadableFormatNames();

// ".bmp, .tif, .tiff, .png or .webp": the extensions the working picture may be saved under.
QString SavableExtensions();

}  // namespace lumvault
