// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/tiff/tiff_reader.h"

#include <tiffio.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "picture/icc_profile.h"
#include "picture/orientation.h"
#include "picture/picture_data_bytes.h"
#include "picture/picture_error.h"
#include "picture/picture_limits.h"
#include "picture/tiff/tiff_messages.h"
#include "picture/tiff/tiff_parts_copy.h"
#include "picture/tiff/tiff_working_rows.h"
#include "picture/working_bitmap.h"

namespace lumvault {
namespace {

class TiffFile final {
  public:
    explicit TiffFile(TIFF* tif) : tif_(tif) {}
    ~TiffFile() {
        if (tif_ != nullptr) TIFFClose(tif_);
    }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;
    TIFF* get() const { return tif_; }
    void Reset(TIFF* tif) {
        if (tif_ != nullptr) TIFFClose(tif_);
        tif_ = tif;
    }

  private:
    TIFF* tif_;
};

// A file handed to libtiff as if mapped. libtiff 4.5's RGBA reader refuses every uncompressed
// tile when reading through plain file calls ("Invalid tile byte count ... Expected 768, got
// 1024") and reads them correctly from a mapped file; a copy in memory of the parts it reads
// gives it the mapped path without the fault a file cut short underneath a real mapping would
// raise.
class TiffInMemory final {
  public:
    explicit TiffInMemory(TiffPartsCopy& copy) : bytes_(copy.Data(), copy.Size()) {}

    TIFF* Open(const QString& path, const TiffMessages& messages) {
        return TIFFClientOpenExt(QFile::encodeName(path).constData(), "r", this, Read, Write, Seek,
                                 Close, Size, Map, Unmap, messages.Options());
    }

  private:
    static TiffInMemory& Self(thandle_t handle) { return *static_cast<TiffInMemory*>(handle); }
    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size) {
        TiffInMemory& self = Self(handle);
        if (size <= 0 || self.position_ >= self.bytes_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size),
                                                    self.bytes_.size() - self.position_);
        std::memcpy(buffer, self.bytes_.data() + self.position_, n);
        self.position_ += n;
        return static_cast<tmsize_t>(n);
    }
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return -1; }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
        TiffInMemory& self = Self(handle);
        const toff_t base = whence == SEEK_CUR   ? self.position_
                            : whence == SEEK_END ? self.bytes_.size()
                                                 : 0;
        self.position_ = static_cast<std::size_t>(base + offset);
        return self.position_;
    }
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t handle) { return Self(handle).bytes_.size(); }
    static int Map(thandle_t handle, void** base, toff_t* size) {
        *base = Self(handle).bytes_.data();
        *size = Self(handle).bytes_.size();
        return 1;
    }
    static void Unmap(thandle_t, void*, toff_t) {}

    std::span<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

bool HasUncompressedTiles(TIFF* tif) {
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    return TIFFIsTiled(tif) != 0 && compression == COMPRESSION_NONE;
}

// libtiff's RGBA reader state, ended however the read ends.
class RgbaReader final {
  public:
    RgbaReader(TIFF* tif, char* why) {
        started_ = TIFFRGBAImageBegin(&image_, tif, /*stop_on_error=*/1, why) != 0;
    }
    ~RgbaReader() {
        if (started_) TIFFRGBAImageEnd(&image_);
    }
    RgbaReader(const RgbaReader&) = delete;
    RgbaReader& operator=(const RgbaReader&) = delete;
    bool Started() const { return started_; }
    TIFFRGBAImage& Image() { return image_; }

  private:
    TIFFRGBAImage image_{};
    bool started_ = false;
};

// Whether the reader, asked for the top row first, turns the stored rows over: it does for
// these orientations and reads the others as stored.
bool StoredUpsideDown(std::uint16_t orientation) {
    switch (orientation) {
        case ORIENTATION_BOTLEFT:
        case ORIENTATION_BOTRIGHT:
        case ORIENTATION_LEFTBOT:
        case ORIENTATION_RIGHTBOT:
            return true;
        default:
            return false;
    }
}

// The orientations whose rows are the picture's columns: the RGBA reader only mirrors, so these
// are read as stored and turned afterwards.
bool StoredTurned(std::uint16_t orientation) {
    return orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
}

// The kind of the first extra sample: EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA for an
// alpha channel, EXTRASAMPLE_UNSPECIFIED (data that is no alpha) or none at all otherwise.
// The RGBA reader multiplies colours by an unassociated alpha, which would lose the colours a
// transparent pixel stores (and any hidden bits in them); the file is therefore described to it
// as associated, which it passes through untouched, and the colours come out as stored.
std::optional<std::uint16_t> TakeAlphaAsStored(TIFF* tif) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 0 || count == 0) {
        return std::nullopt;
    }
    const std::uint16_t first = kinds[0];
    if (first == EXTRASAMPLE_UNASSALPHA) {
        std::vector<std::uint16_t> changed(kinds, kinds + count);
        changed[0] = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, count, changed.data());
    }
    return first;
}

// Associated alpha: the stored colours are multiplied by the alpha; they are divided back, to
// the straight colours the program keeps beside an alpha channel.
void DivideByAlpha(QImage& image, const QImage& alpha) {
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* colour = image.scanLine(y);
        const std::uint8_t* a = alpha.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, colour += 3, ++a) {
            for (int c = 0; c < 3; ++c) {
                const unsigned value = *a == 0 ? 0u : (colour[c] * 255u + *a / 2u) / *a;
                colour[c] = static_cast<std::uint8_t>(std::min(value, 255u));
            }
        }
    }
}

QByteArray IccProfileOf(TIFF* tif) {
    std::uint32_t size = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &data) == 0 || data == nullptr || size == 0 ||
        size > kMaxIccProfileBytes) {
        return {};
    }
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

// libtiff only warns about a StripOffsets or TileOffsets table with fewer entries than the
// picture has strips, and reads the missing ones from offset 0: rows made of the file's header.
// No strip with data can start inside the 8-byte header.
void CheckStripTable(TIFF* tif, const QString& path, const TiffMessages& messages) {
    const bool tiled = TIFFIsTiled(tif) != 0;
    const std::uint32_t parts = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t p = 0; p < parts; ++p) {
        if (TIFFGetStrileByteCount(tif, p) > 0 && TIFFGetStrileOffset(tif, p) < 8) {
            ThrowUnreadableTiff(
                path,
                (tiled ? QStringLiteral("its tile table") : QStringLiteral("its strip table")) +
                    QStringLiteral(" does not match its picture") + messages.Detail());
        }
    }
}

// Associated (premultiplied) or unassociated alpha, as the extra sample says.
bool IsAlphaSample(std::optional<std::uint16_t> extraSample) {
    if (!extraSample) return false;
    switch (*extraSample) {
        case EXTRASAMPLE_ASSOCALPHA:
        case EXTRASAMPLE_UNASSALPHA:
            return true;
        default:
            return false;
    }
}

// A TIFF opened for reading its first picture, with the copy in memory it may read from.
// Members go in reverse order: the TIFF is closed before what it reads.
struct OpenedTiff {
    std::unique_ptr<TiffPartsCopy> Copy;
    std::unique_ptr<TiffInMemory> InMemory;
    TiffFile File{nullptr};
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
};

[[noreturn]] void ThrowUnopenable(const QString& path, const TiffMessages& messages) {
    throw PictureError(QStringLiteral("Unable to open file '%1'").arg(path) + messages.Detail());
}

// Opened, its size and strip table checked before any pixel memory is taken.
void OpenForReading(OpenedTiff& tiff, const QString& path, const TiffMessages& messages) {
    // "m": read through plain file calls, so a file cut short underneath us stays an error
    // rather than a fault on a mapped page.
    tiff.File.Reset(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", messages.Options()));
    if (tiff.File.get() == nullptr) ThrowUnopenable(path, messages);
    TIFFGetField(tiff.File.get(), TIFFTAG_IMAGEWIDTH, &tiff.Width);
    TIFFGetField(tiff.File.get(), TIFFTAG_IMAGELENGTH, &tiff.Height);
    CheckPictureSize(
        tiff.Width, tiff.Height, path,
        TiffDataBytes(tiff.File.get(), static_cast<std::int64_t>(QFileInfo(path).size())));
    CheckStripTable(tiff.File.get(), path, messages);
    if (!HasUncompressedTiles(tiff.File.get())) return;
    // At most four bytes a pixel, as for the largest picture file, and room for tags.
    tiff.Copy = std::make_unique<TiffPartsCopy>(
        tiff.File.get(), path,
        std::uint64_t{tiff.Width} * tiff.Height * 4 + (std::uint64_t{64} << 20));
    tiff.File.Reset(nullptr);
    tiff.InMemory = std::make_unique<TiffInMemory>(*tiff.Copy);
    tiff.File.Reset(tiff.InMemory->Open(path, messages));
    if (tiff.File.get() == nullptr) ThrowUnopenable(path, messages);
}

// Bands of whole strips or tile rows: a band that began inside one would decode that strip
// again. A picture stored in one big strip is read in one band.
std::uint32_t BandRows(TIFF* tif, std::uint32_t width, std::uint32_t height,
                       std::size_t bandPixels) {
    std::uint32_t unit = height;
    if (TIFFIsTiled(tif) != 0) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    unit = std::clamp<std::uint32_t>(unit, 1, std::max<std::uint32_t>(height, 1));
    const std::size_t unitPixels = std::size_t{width} * unit;
    return static_cast<std::uint32_t>(std::min<std::size_t>(
        height,
        unit * std::max<std::size_t>(1, bandPixels / std::max<std::size_t>(unitPixels, 1))));
}

// The RGBA reader's bands into the working bitmap (and the alpha plane, when it is not null).
// Stored bottom row first, each band's rows go to the other end of the picture.
void ReadRgbaBands(RgbaReader& reader, std::uint32_t bandRows, bool upsideDown, QImage& image,
                   QImage& alpha, const QString& path, const TiffMessages& messages) {
    const auto width = static_cast<std::uint32_t>(image.width());
    const auto height = static_cast<std::uint32_t>(image.height());
    // One 32-bit word a pixel, red in the low byte, rows from the top.
    std::vector<std::uint32_t> raster;
    try {
        raster.resize(std::size_t{width} * bandRows);
    } catch (const std::bad_alloc&) {
        ThrowUnreadableTiff(path, QStringLiteral("not enough memory for the picture"));
    }
    for (std::uint32_t stored = 0; stored < height; stored += bandRows) {
        const std::uint32_t rows = std::min(bandRows, height - stored);
        reader.Image().row_offset = static_cast<int>(stored);
        reader.Image().col_offset = 0;
        const int decoded = TIFFRGBAImageGet(&reader.Image(), raster.data(), width, rows);
        if (decoded == 0 || messages.HasError()) {
            ThrowDamagedTiff(path, messages);
        }
        const std::uint32_t top = upsideDown ? height - stored - rows : stored;
        const std::uint32_t* pixel = raster.data();
        for (std::uint32_t y = 0; y < rows; ++y) {
            std::uint8_t* out = image.scanLine(static_cast<int>(top + y));
            std::uint8_t* outAlpha =
                alpha.isNull() ? nullptr : alpha.scanLine(static_cast<int>(top + y));
            for (std::uint32_t x = 0; x < width; ++x, ++pixel, out += 3) {
                out[0] = static_cast<std::uint8_t>(TIFFGetR(*pixel));
                out[1] = static_cast<std::uint8_t>(TIFFGetG(*pixel));
                out[2] = static_cast<std::uint8_t>(TIFFGetB(*pixel));
                if (outAlpha != nullptr) outAlpha[x] = static_cast<std::uint8_t>(TIFFGetA(*pixel));
            }
        }
    }
}

}  // namespace

QImage ReadTiffToBitmap(const QString& path, std::size_t bandPixels) {
    return ReadTiffCover(path, bandPixels).Bitmap;
}

CoverPicture ReadTiffCover(const QString& path, std::size_t bandPixels) {
    TiffMessages messages(path);
    OpenedTiff tiff;
    OpenForReading(tiff, path, messages);
    TIFF* const tif = tiff.File.get();
    const std::uint32_t width = tiff.Width;
    const std::uint32_t height = tiff.Height;

    if (StoredAsWorkingRows(tif, width)) {
        CoverPicture cover;
        cover.Bitmap = ReadWorkingRows(tif, path, messages, width, height);
        cover.Extras.IccProfile = IccProfileOf(tif);
        return cover;
    }

    std::uint16_t photometric = 0;
    const bool palette = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 0 &&
                         photometric == PHOTOMETRIC_PALETTE;
    const std::optional<std::uint16_t> extraSample = TakeAlphaAsStored(tif);
    const bool hasAlpha = IsAlphaSample(extraSample);
    char why[1024] = {};
    if (TIFFRGBAImageOK(tif, why) == 0) ThrowUnreadableTiff(path, QString::fromLocal8Bit(why));
    RgbaReader reader(tif, why);
    if (!reader.Started()) ThrowUnreadableTiff(path, QString::fromLocal8Bit(why));
    const std::uint16_t orientation = reader.Image().orientation;
    const bool turnAfterwards = StoredTurned(orientation);
    // Asked for its own orientation, the reader leaves the rows as stored.
    reader.Image().req_orientation = turnAfterwards ? orientation : ORIENTATION_TOPLEFT;

    QImage image = NewWorkingBitmap(static_cast<int>(width), static_cast<int>(height));
    QImage alpha;
    if (hasAlpha) alpha = QImage(image.size(), QImage::Format_Alpha8);
    if (image.isNull() || (hasAlpha && alpha.isNull())) {
        ThrowUnreadableTiff(path, QStringLiteral("not enough memory for the picture"));
    }
    ReadRgbaBands(reader, BandRows(tif, width, height, bandPixels),
                  !turnAfterwards && StoredUpsideDown(orientation), image, alpha, path, messages);
    if (extraSample == EXTRASAMPLE_ASSOCALPHA) DivideByAlpha(image, alpha);

    CoverPicture cover;
    cover.Extras.IccProfile = IccProfileOf(tif);
    cover.Extras.PaletteCover = palette;
    if (turnAfterwards) {
        image = TurnUpright(image, orientation);
        if (hasAlpha) alpha = TurnUpright(alpha, orientation);
        if (image.isNull() || (hasAlpha && alpha.isNull())) {
            ThrowUnreadableTiff(path, QStringLiteral("not enough memory for the picture"));
        }
    }
    cover.Bitmap = std::move(image);
    cover.Extras.Alpha = std::move(alpha);
    return cover;
}

}  // namespace lumvault
