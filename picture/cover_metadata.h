// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// EXIF and XMP of a cover, read and written through Exiv2. The cover's orientation, its
// thumbnail and the tags that describe its own pixel layout stay behind: the saved picture is
// upright and has its own layout. The colour profile travels separately (cover_picture.h).
#include <QByteArray>
#include <QString>

#include "picture/cover_picture.h"

namespace lumvault {

// The metadata of a whole picture file; empty when the file holds none or is of a kind Exiv2
// does not know (metafiles). Damaged metadata throws PictureError naming path.
CoverMetadata ReadCoverMetadata(const QByteArray& file, const QString& path);

// A PNG, TIFF or WebP file (encoded) with the metadata written in; the file itself when the
// metadata is empty. Throws PictureError naming path when Exiv2 cannot write it.
QByteArray WithCoverMetadata(const QByteArray& encoded, const CoverMetadata& metadata,
                             const QString& path);

}  // namespace lumvault
