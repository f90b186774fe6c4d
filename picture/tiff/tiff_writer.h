// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The TIFF writer with its number of compressing threads open to choice. WriteBitmapToTiff
// (picture_saver.h) uses TiffEncodingThreads(); the tests compare the files that one and
// several threads write.
#include <QImage>
#include <QString>

#include "picture/cover_picture.h"
#include "picture/picture_saver.h"

namespace lumvault {

// The processors this process may use, at least 1 and at most 4: beyond that the strips of one
// picture give little more.
unsigned TiffEncodingThreads();

// WriteBitmapToTiff with threads threads compressing strips while the calling thread writes
// them in order; 1 compresses and writes each strip in turn on the calling thread. The file is
// the same byte for byte whatever the count.
void WriteBitmapToTiffOnThreads(const QImage& image, const QString& path,
                                TiffCompression compression, const CoverExtras& extras,
                                unsigned threads);

}  // namespace lumvault
