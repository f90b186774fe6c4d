// SPDX-License-Identifier: GPL-2.0-or-later
// The reader: libjpeg's own coefficient buffers, filled by jpeg_read_coefficients, copied into
// plain arrays; no block is ever turned into pixels.
#include "picture/raster/jpeg_coefficients.h"

#include "picture/raster/jpeg_decoder.h"
#include "picture/raster/jpeg_huffman.h"
// clang-format off
#include <jerror.h>
// clang-format on

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <iterator>

#include "picture/picture_data_bytes.h"
#include "picture/picture_file.h"
#include "picture/picture_limits.h"

namespace lumvault {
namespace {

// Phase one: the markers up to the first scan. False on error.
bool ReadHeader(JpegDecoder& d) {
    if (setjmp(d.errors.jump)) return false;
    // Every segment that may be written back; APP0 (JFIF) and APP14 (Adobe) libjpeg reads
    // itself and the writer makes anew.
    for (int n = 1; n <= 15; ++n) {
        if (n != 14) jpeg_save_markers(&d.info, JPEG_APP0 + n, 0xFFFF);
    }
    jpeg_save_markers(&d.info, JPEG_COM, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
    return true;
}

bool IsLosslessFrame(int marker) {
    return marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
}

// Why the header could not be read: libjpeg's message, or plainer words for a lossless file.
const char* HeaderFailure(const JpegDecoder& d) {
    if (d.errors.base.msg_code == JERR_SOF_UNSUPPORTED &&
        IsLosslessFrame(d.errors.base.msg_parm.i[0])) {
        return "it is a lossless JPEG, whose samples are not coded as DCT coefficients";
    }
    return d.errors.message;
}

bool KnownColorSpace(const jpeg_decompress_struct& info) {
    switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            return info.num_components == 1;
        case JCS_YCbCr:
        case JCS_RGB:
            return info.num_components == 3;
        case JCS_CMYK:
        case JCS_YCCK:
            return info.num_components == 4;
        default:
            return false;
    }
}

// The kinds of file the writer cannot give back as they came.
void RefuseUnsupported(const jpeg_decompress_struct& info, const QString& path) {
    if (info.arith_code) {
        FailJpegRead(path,
                     "it is arithmetic-coded, which few programs can show; only Huffman-coded "
                     "JPEGs are taken");
    }
    if (info.data_precision != 8) {
        FailJpegRead(path, qPrintable(QStringLiteral("its samples have %1 bits; only 8-bit "
                                                     "JPEGs are taken")
                                          .arg(info.data_precision)));
    }
    if (!KnownColorSpace(info)) {
        FailJpegRead(path, qPrintable(QStringLiteral("its %1 components are in no known colour "
                                                     "space")
                                          .arg(info.num_components)));
    }
}

// Phase two: every scan, into libjpeg's coefficient buffers. False on error.
bool ReadScans(JpegDecoder& d, jvirt_barray_ptr*& arrays) {
    if (setjmp(d.errors.jump)) return false;
    arrays = jpeg_read_coefficients(&d.info);
    return true;
}

JpegColorSpace ColorSpaceOf(J_COLOR_SPACE space) {
    switch (space) {
        case JCS_GRAYSCALE:
            return JpegColorSpace::Grey;
        case JCS_RGB:
            return JpegColorSpace::Rgb;
        case JCS_CMYK:
            return JpegColorSpace::Cmyk;
        case JCS_YCCK:
            return JpegColorSpace::Ycck;
        default:
            return JpegColorSpace::YCbCr;
    }
}

// The table a component was coded with, latched by libjpeg at its first scan; the one in its
// slot when it appears in no scan. Null when there is neither.
const JQUANT_TBL* QuantTableOf(const jpeg_decompress_struct& info,
                               const jpeg_component_info& component) {
    if (component.quant_table != nullptr) return component.quant_table;
    return info.quant_tbl_ptrs[component.quant_tbl_no];
}

// Everything but the blocks, for which room is reserved: filled by appending, the arrays are
// written once rather than zeroed first.
JpegCoefficients Describe(const jpeg_decompress_struct& info, const QString& path) {
    JpegCoefficients out;
    out.Width = static_cast<int>(info.image_width);
    out.Height = static_cast<int>(info.image_height);
    out.ColorSpace = ColorSpaceOf(info.jpeg_color_space);
    out.Progressive = info.progressive_mode != 0;
    out.StandardHuffman = !out.Progressive && UsesStandardHuffmanTables(info);
    out.RestartInterval = static_cast<int>(info.restart_interval);
    out.Jfif = info.saw_JFIF_marker != 0;
    out.JfifMajorVersion = info.JFIF_major_version;
    out.JfifMinorVersion = info.JFIF_minor_version;
    out.DensityUnit = info.density_unit;
    out.XDensity = info.X_density;
    out.YDensity = info.Y_density;
    out.Adobe = info.saw_Adobe_marker != 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& from = info.comp_info[c];
        const JQUANT_TBL* table = QuantTableOf(info, from);
        if (table == nullptr) FailJpegRead(path, "a component has no quantisation table");
        JpegComponent& to = out.Components.emplace_back();
        to.Id = from.component_id;
        to.WidthInBlocks = static_cast<int>(from.width_in_blocks);
        to.HeightInBlocks = static_cast<int>(from.height_in_blocks);
        to.HorizontalSampling = from.h_samp_factor;
        to.VerticalSampling = from.v_samp_factor;
        to.QuantSlot = from.quant_tbl_no;
        std::copy(std::begin(table->quantval), std::end(table->quantval), to.Quant.begin());
        to.Coefficients.reserve(std::size_t{from.width_in_blocks} * from.height_in_blocks *
                                kJpegBlockCoefficients);
    }
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        out.Markers.push_back({m->marker, QByteArray(reinterpret_cast<const char*>(m->data),
                                                     static_cast<qsizetype>(m->data_length))});
    }
    return out;
}

// Phase three: libjpeg's buffers, row of blocks by row, onto out's arrays, within the room
// reserved (so nothing here allocates or throws). False on error.
bool CopyBlocks(JpegDecoder& d, jvirt_barray_ptr* arrays, JpegCoefficients& out) {
    if (setjmp(d.errors.jump)) return false;
    auto* common = reinterpret_cast<j_common_ptr>(&d.info);
    for (std::size_t c = 0; c < out.Components.size(); ++c) {
        JpegComponent& component = out.Components[c];
        const std::size_t rowCoefficients =
            std::size_t{static_cast<unsigned>(component.WidthInBlocks)} * kJpegBlockCoefficients;
        for (int y = 0; y < component.HeightInBlocks; ++y) {
            JBLOCKARRAY row = d.info.mem->access_virt_barray(common, arrays[c],
                                                             static_cast<JDIMENSION>(y), 1, FALSE);
            const JCOEF* first = row[0][0];
            component.Coefficients.insert(component.Coefficients.end(), first,
                                          first + rowCoefficients);
        }
    }
    return true;
}

}  // namespace

JpegCoefficients ReadJpegCoefficients(const QString& path) {
    static_assert(sizeof(JCOEF) == sizeof(std::int16_t) && sizeof(JBLOCK) == 128);
    QFile file(path);
    OpenPictureFile(file, path);
    JpegDecoder d;
    if (setjmp(d.errors.jump)) FailJpegRead(path, d.errors.message);
    StartJpegDecoder(d, file);
    const JpegDecoderGuard guard(d);

    if (!ReadHeader(d)) FailJpegRead(path, HeaderFailure(d));
    RefuseUnsupported(d.info, path);
    CheckPictureSize(d.info.image_width, d.info.image_height, path,
                     JpegDataBytes(file, DataBytesNeeded(d.info.image_width, d.info.image_height)));
    jvirt_barray_ptr* arrays = nullptr;
    if (!ReadScans(d, arrays)) FailJpegRead(path, d.errors.message);
    JpegCoefficients out = Describe(d.info, path);
    if (!CopyBlocks(d, arrays, out)) FailJpegRead(path, d.errors.message);
    return out;
}

}  // namespace lumvault
