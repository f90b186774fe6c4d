// SPDX-License-Identifier: GPL-2.0-or-later
// The writer: the coding parameters rebuilt from what the reader kept (what libjpeg's own
// transcoding copies from a live decompressor), the blocks handed to jpeg_write_coefficients,
// the file encoded in memory and then written through a temporary file.
#include "picture/raster/jpeg_coefficients.h"
#include "picture/raster/jpeg_decoder.h"
// clang-format off
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "picture/orientation.h"
#include "picture/picture_error.h"
#include "picture/replacing_file.h"

namespace lumvault {
namespace {

constexpr int kMaxSampling = 4;
constexpr int kQuantSlots = 4;
constexpr int kMaxRestartInterval = 65535;
constexpr char kExifId[] = "Exif\0";  // with the array's own zero, "Exif\0\0"
constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kXmpExtensionId[] = "http://ns.adobe.com/xmp/extension/";
constexpr char kIccId[] = "ICC_PROFILE";

// Whether data starts with the id and its terminating zero.
template <std::size_t N>
bool Starts(const QByteArray& data, const char (&id)[N]) {
    return static_cast<std::size_t>(data.size()) >= N && std::memcmp(data.constData(), id, N) == 0;
}

J_COLOR_SPACE LibjpegSpace(JpegColorSpace space) {
    switch (space) {
        case JpegColorSpace::Grey:
            return JCS_GRAYSCALE;
        case JpegColorSpace::Rgb:
            return JCS_RGB;
        case JpegColorSpace::Cmyk:
            return JCS_CMYK;
        case JpegColorSpace::Ycck:
            return JCS_YCCK;
        case JpegColorSpace::YCbCr:
            break;
    }
    return JCS_YCbCr;
}

std::size_t ComponentsOf(JpegColorSpace space) {
    switch (space) {
        case JpegColorSpace::Grey:
            return 1;
        case JpegColorSpace::Cmyk:
        case JpegColorSpace::Ycck:
            return 4;
        case JpegColorSpace::YCbCr:
        case JpegColorSpace::Rgb:
            break;
    }
    return 3;
}

void Require(bool holds, const char* what) {
    if (!holds) throw std::invalid_argument(what);
}

// Blocks needed to cover pixels samples of a component sampled at sampling of maxSampling.
int BlocksFor(int pixels, int sampling, int maxSampling) {
    const std::int64_t span = std::int64_t{maxSampling} * DCTSIZE;
    return static_cast<int>((std::int64_t{pixels} * sampling + span - 1) / span);
}

void CheckComponent(const JpegComponent& component, int width, int height, int maxH, int maxV) {
    Require(component.QuantSlot >= 0 && component.QuantSlot < kQuantSlots,
            "a JPEG component's quantisation slot lies outside 0..3");
    Require(std::find(component.Quant.begin(), component.Quant.end(), 0) == component.Quant.end(),
            "a JPEG quantisation step is 0");
    Require(component.WidthInBlocks == BlocksFor(width, component.HorizontalSampling, maxH) &&
                component.HeightInBlocks == BlocksFor(height, component.VerticalSampling, maxV),
            "a JPEG component's blocks do not fit the picture's size and sampling");
    Require(component.Coefficients.size() ==
                std::size_t{static_cast<unsigned>(component.WidthInBlocks)} *
                    static_cast<unsigned>(component.HeightInBlocks) * kJpegBlockCoefficients,
            "a JPEG component holds the wrong number of coefficients");
}

// What the caller got wrong, before libjpeg would read past an array.
void CheckLayout(const JpegCoefficients& c) {
    Require(c.Width >= 1 && c.Width <= JPEG_MAX_DIMENSION && c.Height >= 1 &&
                c.Height <= JPEG_MAX_DIMENSION,
            "a JPEG picture's size lies outside 1..65500");
    Require(c.Components.size() == ComponentsOf(c.ColorSpace),
            "the JPEG components do not match the colour space");
    Require(c.RestartInterval >= 0 && c.RestartInterval <= kMaxRestartInterval,
            "a JPEG restart interval lies outside 0..65535");
    int maxH = 1, maxV = 1;
    for (const JpegComponent& component : c.Components) {
        Require(component.HorizontalSampling >= 1 && component.HorizontalSampling <= kMaxSampling &&
                    component.VerticalSampling >= 1 && component.VerticalSampling <= kMaxSampling,
                "a JPEG sampling factor lies outside 1..4");
        maxH = std::max(maxH, component.HorizontalSampling);
        maxV = std::max(maxV, component.VerticalSampling);
    }
    for (const JpegComponent& component : c.Components) {
        CheckComponent(component, c.Width, c.Height, maxH, maxV);
        for (const JpegComponent& other : c.Components) {
            Require(other.QuantSlot != component.QuantSlot || other.Quant == component.Quant,
                    "two JPEG components share a quantisation slot with different tables");
        }
    }
}

// An EXIF segment that holds the orientation alone: "Exif\0\0", a big-endian TIFF header and a
// directory of one SHORT entry (tag 274).
QByteArray OrientationSegment(int orientation) {
    const unsigned char bytes[] = {
        'E',  'x',
        'i',  'f',
        0,    0,  // the segment's id
        'M',  'M',
        0,    42,
        0,    0,
        0,    8,  // TIFF header, directory at 8
        0,    1,  // one entry
        0x01, 0x12,
        0,    3,
        0,    0,
        0,    1,  // Orientation, SHORT, count 1
        0,    static_cast<unsigned char>(orientation),
        0,    0,  // its value, left-justified
        0,    0,
        0,    0,  // no next directory
    };
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::vector<JpegMarker> MarkersToWrite(const JpegCoefficients& c, const JpegWriteOptions& options) {
    std::vector<JpegMarker> markers;
    if (!options.KeepMetadata) {
        const auto exif = std::find_if(c.Markers.begin(), c.Markers.end(), [](const JpegMarker& m) {
            return m.Code == JPEG_APP0 + 1 && Starts(m.Data, kExifId);
        });
        if (exif != c.Markers.end()) {
            const auto* tiff = reinterpret_cast<const std::uint8_t*>(exif->Data.constData());
            const int orientation =
                ExifOrientation(tiff + sizeof kExifId, exif->Data.size() - sizeof kExifId);
            if (orientation != 1)
                markers.push_back({JPEG_APP0 + 1, OrientationSegment(orientation)});
        }
    }
    for (const JpegMarker& m : c.Markers) {
        if (KeepsMarker(m, options)) markers.push_back(m);
    }
    return markers;
}

struct Encoder {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    unsigned char* buffer = nullptr;  // malloc'ed by libjpeg's memory destination
    unsigned long size = 0;
};

class EncoderGuard final {
  public:
    explicit EncoderGuard(Encoder& e) : e_(e) {}
    ~EncoderGuard() {
        jpeg_destroy_compress(&e_.info);
        std::free(e_.buffer);
    }
    EncoderGuard(const EncoderGuard&) = delete;
    EncoderGuard& operator=(const EncoderGuard&) = delete;

  private:
    Encoder& e_;
};

// The components and their tables, as the cover had them.
void SetComponents(jpeg_compress_struct& info, const JpegCoefficients& c) {
    for (std::size_t i = 0; i < c.Components.size(); ++i) {
        const JpegComponent& from = c.Components[i];
        jpeg_component_info& to = info.comp_info[i];
        to.component_id = from.Id;
        to.h_samp_factor = from.HorizontalSampling;
        to.v_samp_factor = from.VerticalSampling;
        to.quant_tbl_no = from.QuantSlot;
        JQUANT_TBL*& table = info.quant_tbl_ptrs[from.QuantSlot];
        if (table == nullptr) table = jpeg_alloc_quant_table(reinterpret_cast<j_common_ptr>(&info));
        std::copy(from.Quant.begin(), from.Quant.end(), std::begin(table->quantval));
        table->sent_table = FALSE;
    }
}

// Called inside Encode's setjmp: libjpeg may fail in any of these.
void SetParameters(jpeg_compress_struct& info, const JpegCoefficients& c) {
    info.image_width = static_cast<JDIMENSION>(c.Width);
    info.image_height = static_cast<JDIMENSION>(c.Height);
    info.input_components = static_cast<int>(c.Components.size());
    info.in_color_space = LibjpegSpace(c.ColorSpace);
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, info.in_color_space);
    SetComponents(info, c);
    info.restart_interval = static_cast<unsigned>(c.RestartInterval);
    // The cover's own header segments, so that readers take the components as they took the
    // cover's (a missing JFIF or Adobe segment changes how three or four components are read).
    info.write_JFIF_header = c.Jfif;
    if (c.JfifMajorVersion == 1 || c.JfifMajorVersion == 2) {
        info.JFIF_major_version = static_cast<UINT8>(c.JfifMajorVersion);
        info.JFIF_minor_version = static_cast<UINT8>(c.JfifMinorVersion);
    }
    info.density_unit = static_cast<UINT8>(c.DensityUnit);
    info.X_density = static_cast<UINT16>(c.XDensity);
    info.Y_density = static_cast<UINT16>(c.YDensity);
    info.write_Adobe_marker = c.Adobe;
    info.optimize_coding = c.StandardHuffman ? FALSE : TRUE;
    if (c.Progressive) jpeg_simple_progression(&info);
}

// Rows of blocks padded to whole MCUs, as libjpeg reads them; the padding stays zero.
unsigned RoundUp(int blocks, int sampling) {
    return static_cast<unsigned>((blocks + sampling - 1) / sampling * sampling);
}

void FillBlocks(jpeg_compress_struct& info, const JpegCoefficients& c, jvirt_barray_ptr* arrays) {
    auto* common = reinterpret_cast<j_common_ptr>(&info);
    for (std::size_t i = 0; i < c.Components.size(); ++i) {
        const JpegComponent& component = c.Components[i];
        const std::size_t rowBytes =
            std::size_t{static_cast<unsigned>(component.WidthInBlocks)} * sizeof(JBLOCK);
        for (int y = 0; y < component.HeightInBlocks; ++y) {
            JBLOCKARRAY row = info.mem->access_virt_barray(common, arrays[i],
                                                           static_cast<JDIMENSION>(y), 1, TRUE);
            std::memcpy(row[0], component.Block(0, y), rowBytes);
        }
    }
}

// The whole file into e.buffer. False on error, with the message in e.errors.
bool Encode(Encoder& e, const JpegCoefficients& c, const std::vector<JpegMarker>& markers) {
    if (setjmp(e.errors.jump)) return false;
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    SetParameters(e.info, c);
    jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
    for (std::size_t i = 0; i < c.Components.size(); ++i) {
        const JpegComponent& component = c.Components[i];
        arrays[i] = e.info.mem->request_virt_barray(
            reinterpret_cast<j_common_ptr>(&e.info), JPOOL_IMAGE, TRUE,
            RoundUp(component.WidthInBlocks, component.HorizontalSampling),
            RoundUp(component.HeightInBlocks, component.VerticalSampling),
            static_cast<JDIMENSION>(component.VerticalSampling));
    }
    // Makes the arrays and writes the start of the file; the segments follow it.
    jpeg_write_coefficients(&e.info, arrays);
    for (const JpegMarker& m : markers) {
        jpeg_write_marker(&e.info, m.Code, reinterpret_cast<const JOCTET*>(m.Data.constData()),
                          static_cast<unsigned>(m.Data.size()));
    }
    FillBlocks(e.info, c, arrays);
    jpeg_finish_compress(&e.info);
    return true;
}

[[noreturn]] void FailWrite(const QString& path, const char* message) {
    throw PictureError(
        QStringLiteral("Failed to write '%1': %2").arg(path, QString::fromLocal8Bit(message)));
}

}  // namespace

bool KeepsMarker(const JpegMarker& marker, const JpegWriteOptions& options) {
    if (marker.Code == JPEG_APP0 + 2 && Starts(marker.Data, kIccId)) return true;
    if (!options.KeepMetadata) return false;
    if (marker.Code == JPEG_COM || marker.Code == JPEG_APP0 + 13) return true;
    return marker.Code == JPEG_APP0 + 1 &&
           (Starts(marker.Data, kExifId) || Starts(marker.Data, kXmpId) ||
            Starts(marker.Data, kXmpExtensionId));
}

void WriteJpegCoefficients(const JpegCoefficients& coefficients, const QString& path,
                           const JpegWriteOptions& options) {
    CheckLayout(coefficients);
    const std::vector<JpegMarker> markers = MarkersToWrite(coefficients, options);
    for (const JpegMarker& m : markers) {
        Require(m.Data.size() <= 65533, "a JPEG segment holds more than 65533 bytes");
    }
    Encoder e;
    if (setjmp(e.errors.jump)) FailWrite(path, e.errors.message);
    e.info.err = JpegErrorManager(e.errors);
    jpeg_create_compress(&e.info);
    const EncoderGuard guard(e);
    if (!Encode(e, coefficients, markers)) FailWrite(path, e.errors.message);
    ReplacingFile file(path);
    file.Write(e.buffer, static_cast<qint64>(e.size));
    file.Commit();
}

}  // namespace lumvault
