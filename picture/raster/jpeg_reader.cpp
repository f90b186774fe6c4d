// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/jpeg_reader.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "picture/icc_profile.h"
#include "picture/orientation.h"
#include "picture/picture_data_bytes.h"
#include "picture/picture_error.h"
#include "picture/picture_file.h"
#include "picture/picture_limits.h"
#include "picture/raster/jpeg_decoder.h"
#include "picture/working_bitmap.h"

namespace lumvault {
namespace {

// libjpeg produces at most this many rows at once (two rows of 8 x 8 blocks, fully upsampled).
constexpr JDIMENSION kMaxBand = 16;

struct Decoder {
    JpegDecoder jpeg;
    // Taken from the saved markers in phase one; libjpeg forgets them once decoding ends.
    int orientation = 1;
    JOCTET* icc = nullptr;  // malloc'ed by libjpeg
    unsigned int iccSize = 0;
};

// The orientation of the first APP1 segment that holds EXIF.
int OrientationOf(const jpeg_decompress_struct& info) {
    static constexpr char kExif[] = "Exif\0";  // and the second zero of the array
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= sizeof kExif &&
            std::memcmp(m->data, kExif, sizeof kExif) == 0) {
            return ExifOrientation(m->data + sizeof kExif, m->data_length - sizeof kExif);
        }
    }
    return 1;
}

// Phase one: parse the markers and choose the output colour space. False on error.
bool ReadHeader(Decoder& d) {
    jpeg_decompress_struct& info = d.jpeg.info;
    if (setjmp(d.jpeg.errors.jump)) return false;
    // APP1 holds EXIF (with the orientation), APP2 the ICC profile in chunks.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    d.orientation = OrientationOf(info);
    // libjpeg joins the profile's chunks in their stated order, or finds none when a chunk is
    // missing or numbered wrongly.
    if (!jpeg_read_icc_profile(&info, &d.icc, &d.iccSize)) d.iccSize = 0;
    switch (info.jpeg_color_space) {
        case JCS_CMYK:
        case JCS_YCCK:
            info.out_color_space = JCS_CMYK;
            break;
        default:
            info.out_color_space = JCS_RGB;
            break;
    }
    return true;
}

// Inks to light. Files that carry an Adobe marker store the inks inverted (0 = full ink), as
// nearly every CMYK JPEG does; the rest store them plainly.
void CmykRowToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned lightK = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned light = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = static_cast<std::uint8_t>((light * lightK + 127) / 255);
        }
    }
}

// Phase two: decode every row into the picture. cmykRow has room for one CMYK row when the
// output is CMYK. False on error.
bool DecodeRows(JpegDecoder& d, QImage& image, std::uint8_t* cmykRow) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_start_decompress(&d.info);
    // RGB rows are decoded straight into the bitmap, as many a call as the decoder produces at
    // once (a whole band of upsampled rows), which spares libjpeg a copy through its own buffer.
    const JDIMENSION band =
        cmykRow != nullptr ? 1 : std::clamp<JDIMENSION>(d.info.rec_outbuf_height, 1, kMaxBand);
    while (d.info.output_scanline < d.info.output_height) {
        const JDIMENSION first = d.info.output_scanline;
        const JDIMENSION count = std::min(band, d.info.output_height - first);
        JSAMPROW rows[kMaxBand];
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = cmykRow != nullptr ? cmykRow : image.scanLine(static_cast<int>(first + i));
        }
        if (jpeg_read_scanlines(&d.info, rows, count) == 0) {
            std::snprintf(d.errors.message, sizeof d.errors.message, "no more rows");
            return false;
        }
        if (cmykRow != nullptr) {
            CmykRowToRgb(cmykRow, image.scanLine(static_cast<int>(first)), d.info.output_width,
                         d.info.saw_Adobe_marker);
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// The profile libjpeg allocated; the decompressor has its own guard.
class ProfileGuard final {
  public:
    explicit ProfileGuard(Decoder& d) : d_(d) {}
    ~ProfileGuard() { std::free(d_.icc); }
    ProfileGuard(const ProfileGuard&) = delete;
    ProfileGuard& operator=(const ProfileGuard&) = delete;

  private:
    Decoder& d_;
};

}  // namespace

CoverPicture DecodeJpegFile(const QString& path) {
    QFile file(path);
    OpenPictureFile(file, path);
    Decoder d;
    jpeg_decompress_struct& info = d.jpeg.info;
    if (setjmp(d.jpeg.errors.jump)) FailJpegRead(path, d.jpeg.errors.message);
    StartJpegDecoder(d.jpeg, file);
    const JpegDecoderGuard guard(d.jpeg);
    const ProfileGuard profileGuard(d);

    if (!ReadHeader(d)) FailJpegRead(path, d.jpeg.errors.message);
    CheckPictureSize(info.image_width, info.image_height, path,
                     JpegDataBytes(file, DataBytesNeeded(info.image_width, info.image_height)));

    QImage image =
        NewWorkingBitmap(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    if (image.isNull()) FailJpegRead(path, "not enough memory for the picture");
    std::vector<std::uint8_t> cmykRow;
    if (info.out_color_space == JCS_CMYK) cmykRow.resize(std::size_t{info.image_width} * 4);
    if (!DecodeRows(d.jpeg, image, cmykRow.empty() ? nullptr : cmykRow.data())) {
        FailJpegRead(path, d.jpeg.errors.message);
    }
    CoverPicture cover;
    cover.Bitmap = TurnUpright(image, d.orientation);
    if (cover.Bitmap.isNull()) FailJpegRead(path, "not enough memory for the picture");
    if (d.icc != nullptr && d.iccSize <= kMaxIccProfileBytes) {
        cover.Extras.IccProfile =
            QByteArray(reinterpret_cast<const char*>(d.icc), static_cast<qsizetype>(d.iccSize));
    }
    return cover;
}

}  // namespace lumvault
