#pragma once
// Cover pictures of every supported type, loaded into the 24-bit working format.
#include <QImage>
#include <QString>
#include <QStringList>

namespace lumvault {

// Loads the picture at path with the reader its extension selects in the format table
// (picture_formats.h): .bmp and .png (Qt's readers), .jpg and .jpeg (libjpeg), .tif and .tiff
// (libtiff's RGBA reader), .wmf (libwmf) and .emf (libemf2svg), the metafiles drawn at their
// own size. Returns a new
// QImage::Format_RGB888 picture with any alpha dropped. A missing, damaged, truncated,
// oversized or unsupported file throws PictureError naming the file; nothing else is touched.
QImage LoadCoverPicture(const QString& path);

// The file-dialog patterns of the loadable types, from the format table:
// *.bmp *.jpg *.jpeg *.tif *.tiff *.png *.wmf *.emf.
QStringList LoadablePatterns();

}  // namespace lumvault
