// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pictures in and out for the commands: Qt's application object where a format needs one (it
// runs without a display), loading, saving without replacing what appeared meanwhile, and the
// notes on what an output format cannot keep.
#include <QImage>
#include <string>

#include "picture/cover_picture.h"
#include "picture/picture_saver.h"
#include "picture/raster/jpeg_coefficients.h"

namespace lumvault::cli {

// Creates the one application object, always on the offscreen platform, the first time a
// picture of a format that needs it is to be loaded or saved at path (on the main thread).
void EnsureGuiApplicationFor(const std::string& path);

QImage LoadPicture(const std::string& path);
CoverPicture LoadCoverWithExtras(const std::string& path, bool keepMetadata);

// Without force the picture takes its name only while the name is free: another command may
// have made a file of that name while this one worked, and that file is not replaced.
void SavePicture(const QImage& image, const std::string& path, TiffCompression compression,
                 const CoverExtras& extras, bool force);

// A JPEG's DCT coefficients, read without decoding them, and written back like SavePicture.
JpegCoefficients LoadJpegCoefficients(const std::string& path);
void SaveJpegCoefficients(const JpegCoefficients& coefficients, const std::string& path,
                          bool keepMetadata, bool force);

// A usage error unless out names a format the program saves without loss.
void CheckOutputKind(const std::string& out);

// What the output's format cannot keep of the cover, and what of its metadata could not be
// read to keep, said on standard error.
void NoteWhatTheOutputDrops(const std::string& out, const CoverExtras& extras);

}  // namespace lumvault::cli
