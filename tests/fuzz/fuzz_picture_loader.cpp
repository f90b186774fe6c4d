// SPDX-License-Identifier: GPL-2.0-or-later
// One cover-picture format as the programs load it: the input becomes a file with the format's
// first extension and goes through LoadCover, metadata included (as hide --keep-metadata reads
// it). The format's name comes from the build (LUMVAULT_FUZZ_FORMAT), one executable per row of
// the format table, so each format has its own corpus (corpus/picture_<name>).
//
// Only PictureError may come out; a picture that loads is in the working format and within
// the size limits, and its alpha channel, if any, has the picture's size.
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "container/sealed/sealed_jpeg.h"
#include "picture/picture_error.h"
#include "picture/picture_formats.h"
#include "picture/picture_limits.h"
#include "picture/picture_loader.h"
#include "picture/raster/jpeg_coefficients.h"
#include "picture/raster/jpeg_planes.h"
#include "tests/fuzz/scratch_file.h"

// Shutting fontconfig down pulls it away from under Qt, which aborts some drawings later: no
// picture may make a library call FcFini. This definition stands in for fontconfig's (the
// dynamic linker prefers the executable's) and makes any call a finding at once.
extern "C" void FcFini() {
    lumvault::fuzz::Require(false, "loading a picture never shuts fontconfig down");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The metafile readers draw through Qt, which needs an application object. It gets a
    // command line of its own, so that it cannot take libFuzzer's options for its own.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

// A JPEG as a JPEG cover's hide reads it, in its coefficients: every component holds whole
// blocks, the sealed container's samples are numbered without fault, and the coefficients
// write back.
void CheckJpegCoefficients(const std::string& path) {
    using lumvault::fuzz::Require;
    try {
        lumvault::JpegCoefficients coefficients =
            lumvault::ReadJpegCoefficients(QString::fromStdString(path));
        for (const lumvault::JpegComponent& component : coefficients.Components) {
            Require(component.Coefficients.size() ==
                        std::size_t{64} * static_cast<std::size_t>(component.WidthInBlocks) *
                            static_cast<std::size_t>(component.HeightInBlocks),
                    "a component holds 64 coefficients for each of its blocks");
        }
        const std::vector<lumvault::CoefficientPlane> planes =
            lumvault::CoefficientPlanesOf(coefficients);
        const lumvault::SealedRooms rooms = lumvault::SealedJpegRoomsOf(planes);
        Require(rooms.Safe <= rooms.Largest, "the safe room is within the largest");
        lumvault::WriteJpegCoefficients(coefficients, QString::fromStdString(path + ".out.jpg"));
    } catch (const lumvault::PictureError&) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using lumvault::fuzz::Require;
    static const std::string extension = [] {
        const lumvault::PictureFormat* format = lumvault::PictureFormatNamed(LUMVAULT_FUZZ_FORMAT);
        Require(format != nullptr, "the format is a row of the format table");
        return format->Extensions.front().toStdString();
    }();
    const std::string path = lumvault::fuzz::WriteScratchFile("cover" + extension, data, size);
    try {
        // As hide --keep-metadata loads a cover: the pixels and everything beside them.
        lumvault::LoadOptions options;
        options.KeepMetadata = true;
        const lumvault::CoverPicture cover =
            lumvault::LoadCover(QString::fromStdString(path), options);
        const QImage& picture = cover.Bitmap;
        Require(picture.format() == QImage::Format_RGB888, "a loaded picture is 24-bit RGB");
        Require(picture.width() >= 1 && picture.height() >= 1, "a loaded picture has pixels");
        Require(std::int64_t{picture.width()} * picture.height() <= lumvault::kMaxPicturePixels,
                "a loaded picture is within the limits");
        const QImage& alpha = cover.Extras.Alpha;
        Require(alpha.isNull() ||
                    (alpha.format() == QImage::Format_Alpha8 && alpha.size() == picture.size()),
                "an alpha channel has the picture's size");
    } catch (const lumvault::PictureError&) {
    }
    if (extension == ".jpg") CheckJpegCoefficients(path);
    return 0;
}
