// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/cover_metadata.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>

#include "picture/picture_error.h"

namespace lumvault {
namespace {

// Exiv2 prints its warnings on standard error and its XMP toolkit must be set up once.
void PrepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// Tags of the first directory that describe the stored pixels (TIFF 6.0 baseline and extension
// tags), the orientation, and what travels separately or is not copied: the XMP packet, the
// ICC profile, IPTC and Photoshop's resources (which may hold a thumbnail).
constexpr std::array<std::uint16_t, 43> kLayoutTags = {
    254, 255, 256, 257, 258, 259, 262, 263, 264, 265, 266,   273,   274,  277, 278,
    279, 280, 281, 284, 290, 291, 292, 293, 301, 317, 318,   319,   320,  321, 322,
    323, 324, 325, 330, 338, 339, 347, 513, 514, 700, 33723, 34377, 34675};

// Groups that are other pictures in the file: the thumbnail, sub-images and further pages.
bool IsOtherPicture(const std::string& group) {
    return group == "Thumbnail" || group.rfind("SubImage", 0) == 0 ||
           group.rfind("SubThumb", 0) == 0 || (group.rfind("Image", 0) == 0 && group != "Image");
}

bool IsLayoutTag(const Exiv2::Exifdatum& datum) {
    if (IsOtherPicture(datum.groupName())) return true;
    if (datum.groupName() == "Photo") {
        return datum.tag() == 0xA002 || datum.tag() == 0xA003;  // PixelX/YDimension
    }
    return datum.groupName() == "Image" &&
           std::find(kLayoutTags.begin(), kLayoutTags.end(), datum.tag()) != kLayoutTags.end();
}

void KeepDescriptiveExif(Exiv2::ExifData& exif) {
    Exiv2::ExifThumb(exif).erase();
    for (auto it = exif.begin(); it != exif.end();) {
        it = IsLayoutTag(*it) ? exif.erase(it) : std::next(it);
    }
}

// The same in XMP, where the EXIF and TIFF tags have properties of their own.
void KeepDescriptiveXmp(Exiv2::XmpData& xmp) {
    static const char* const kLayoutPrefixes[] = {
        "Xmp.tiff.Orientation",      "Xmp.tiff.ImageWidth",
        "Xmp.tiff.ImageLength",      "Xmp.tiff.BitsPerSample",
        "Xmp.tiff.Compression",      "Xmp.tiff.PhotometricInterpretation",
        "Xmp.tiff.SamplesPerPixel",  "Xmp.tiff.PlanarConfiguration",
        "Xmp.tiff.YCbCrSubSampling", "Xmp.tiff.YCbCrPositioning",
        "Xmp.exif.PixelXDimension",  "Xmp.exif.PixelYDimension",
        "Xmp.xmp.Thumbnails",        "Xmp.xmpGImg",
    };
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string key = it->key();
        const bool layout = std::any_of(std::begin(kLayoutPrefixes), std::end(kLayoutPrefixes),
                                        [&](const char* p) { return key.rfind(p, 0) == 0; });
        it = layout ? xmp.erase(it) : std::next(it);
    }
}

const Exiv2::byte* BytesOf(const QByteArray& data) {
    return reinterpret_cast<const Exiv2::byte*>(data.constData());
}

[[noreturn]] void Fail(const QString& what, const QString& path, const Exiv2::AnyError& error) {
    throw PictureError(
        QStringLiteral("%1 '%2': %3").arg(what, path, QString::fromLocal8Bit(error.what())));
}

}  // namespace

CoverMetadata ReadCoverMetadata(const QByteArray& file, const QString& path) {
    PrepareExiv2();
    const QString what = QStringLiteral("Cannot read the metadata of");
    try {
        if (Exiv2::ImageFactory::getType(BytesOf(file), static_cast<long>(file.size())) ==
            Exiv2::ImageType::none) {
            return {};
        }
        auto image = Exiv2::ImageFactory::open(BytesOf(file), static_cast<long>(file.size()));
        image->readMetadata();
        CoverMetadata metadata;
        Exiv2::ExifData exif = image->exifData();
        KeepDescriptiveExif(exif);
        if (!exif.empty()) {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
            metadata.Exif = QByteArray(reinterpret_cast<const char*>(blob.data()),
                                       static_cast<qsizetype>(blob.size()));
            // The encoder leaves out tags it cannot place (a block too large for one); it says
            // nothing, so the tags that came through are counted.
            Exiv2::ExifData written;
            if (!blob.empty()) Exiv2::ExifParser::decode(written, blob.data(), blob.size());
            if (written.count() < exif.count()) {
                metadata.LeftBehind << QStringLiteral("%1 of its %2 EXIF tags, which do not fit")
                                           .arg(exif.count() - written.count())
                                           .arg(exif.count());
            }
        }
        // A packet Exiv2 cannot parse comes out as no XMP at all.
        if (image->xmpData().empty() && !image->xmpPacket().empty()) {
            metadata.LeftBehind << QStringLiteral("its XMP, which cannot be read");
        }
        Exiv2::XmpData xmp = image->xmpData();
        KeepDescriptiveXmp(xmp);
        if (!xmp.empty()) {
            std::string packet;
            if (Exiv2::XmpParser::encode(packet, xmp) != 0) {
                throw PictureError(
                    QStringLiteral("%1 '%2': its XMP cannot be copied").arg(what, path));
            }
            metadata.Xmp = QByteArray::fromStdString(packet);
        }
        return metadata;
    } catch (const Exiv2::AnyError& error) {
        Fail(what, path, error);
    }
}

QByteArray WithCoverMetadata(const QByteArray& encoded, const CoverMetadata& metadata,
                             const QString& path) {
    if (metadata.IsEmpty()) return encoded;
    PrepareExiv2();
    const QString what = QStringLiteral("Cannot write the metadata into");
    try {
        auto image = Exiv2::ImageFactory::open(BytesOf(encoded), static_cast<long>(encoded.size()));
        // Read first, so that what the file holds already (its colour profile) is written back.
        image->readMetadata();
        if (!metadata.Exif.isEmpty()) {
            Exiv2::ExifData exif;
            Exiv2::ExifParser::decode(exif, BytesOf(metadata.Exif),
                                      static_cast<std::uint32_t>(metadata.Exif.size()));
            image->setExifData(exif);
        }
        if (!metadata.Xmp.isEmpty()) image->setXmpPacket(metadata.Xmp.toStdString());
        image->writeMetadata();

        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0) {
            throw PictureError(QStringLiteral("%1 '%2'").arg(what, path));
        }
        QByteArray result(static_cast<qsizetype>(io.size()), Qt::Uninitialized);
        const long read = io.read(reinterpret_cast<Exiv2::byte*>(result.data()), io.size());
        io.close();
        if (read != static_cast<long>(result.size())) {
            throw PictureError(QStringLiteral("%1 '%2'").arg(what, path));
        }
        return result;
    } catch (const Exiv2::AnyError& error) {
        Fail(what, path, error);
    }
}

}  // namespace lumvault
