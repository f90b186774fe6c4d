// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/jpeg_reader.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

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
#include "picture/working_bitmap.h"

namespace lumvault {
namespace {

// Each scan of a progressive file passes over every block of the components it covers, so a
// small file that repeats a refinement scan a thousand times costs seconds of work on a large
// picture. Real encoders visit each block a handful of times (about ten scans, at most six of
// them over one component); beyond kMaxBlockVisits per block of the picture, or kMaxScans
// scans, the file is refused as damaged.
constexpr int kMaxScans = 1000;
constexpr std::int64_t kMaxBlockVisits = 32;

// libjpeg produces at most this many rows at once (two rows of 8 x 8 blocks, fully upsampled).
constexpr JDIMENSION kMaxBand = 16;

// The file is pulled through a window of this size as the decoder needs it.
constexpr qint64 kReadWindow = 64 * 1024;

// libjpeg reports errors by calling error_exit, which must not return; the default one calls
// exit(). Ours keeps the text and jumps back to the setjmp in the phase that called libjpeg.
// Only plain C data lives in the frames between setjmp and longjmp.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void StopDecoding(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings about damaged entropy-coded data mean libjpeg would paint grey or repeat pixels to
// fill the gap. A cover picture with invented pixels is refused rather than loaded quietly;
// harmless warnings (an unknown JFIF revision, stray bytes between markers) are ignored, and
// nothing is printed either way.
void EmitMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            StopDecoding(info);
        default:
            break;
    }
}

struct Decoder {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    int scanSeen = 0;
    std::int64_t blocksScanned = 0;
    // Taken from the saved markers in phase one; libjpeg forgets them once decoding ends.
    int orientation = 1;
    JOCTET* icc = nullptr;  // malloc'ed by libjpeg
    unsigned int iccSize = 0;
};

// libjpeg reads the file through a small window, refilled as it decodes: the compressed file
// never sits whole in memory, so its pages are neither faulted in nor copied in one piece before
// the first row comes out.
struct FileSource {
    jpeg_source_mgr base{};
    QFile* file = nullptr;
    std::vector<JOCTET> window = std::vector<JOCTET>(kReadWindow);
};

void StartReading(j_decompress_ptr) {}
void StopReading(j_decompress_ptr) {}

boolean FillWindow(j_decompress_ptr info) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    const qint64 got = source->file->read(reinterpret_cast<char*>(source->window.data()),
                                          static_cast<qint64>(source->window.size()));
    if (got < 0) {
        auto* d = static_cast<Decoder*>(info->client_data);
        std::snprintf(d->errors.message, sizeof d->errors.message, "%s",
                      qPrintable(source->file->errorString()));
        std::longjmp(d->errors.jump, 1);
    }
    if (got == 0) {
        // As libjpeg's own sources do at the end of the data: an end-of-image marker after the
        // warning, which EmitMessage turns into an error for a truncated file.
        static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
        WARNMS(info, JWRN_JPEG_EOF);
        source->base.next_input_byte = kEndOfImage;
        source->base.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    source->base.next_input_byte = source->window.data();
    source->base.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    jpeg_source_mgr& source = *info->src;
    if (count <= 0) return;
    while (static_cast<std::size_t>(count) > source.bytes_in_buffer) {
        count -= static_cast<long>(source.bytes_in_buffer);
        FillWindow(info);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void ReadFrom(FileSource& source, QFile& file, jpeg_decompress_struct& info) {
    source.file = &file;
    source.base.init_source = StartReading;
    source.base.fill_input_buffer = FillWindow;
    source.base.skip_input_data = SkipInput;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = StopReading;
    info.src = &source.base;
}

std::int64_t ComponentBlocks(const jpeg_component_info& component) {
    return std::int64_t{component.width_in_blocks} * component.height_in_blocks;
}

// Called by libjpeg between pieces of input work; counts the blocks each new scan covers.
void LimitScans(j_common_ptr info) {
    auto* d = static_cast<Decoder*>(info->client_data);
    const jpeg_decompress_struct& decoder = d->info;
    if (decoder.input_scan_number == d->scanSeen || decoder.comps_in_scan <= 0) return;
    d->scanSeen = decoder.input_scan_number;
    std::int64_t pictureBlocks = 0;
    for (int c = 0; c < decoder.num_components; ++c) {
        pictureBlocks += ComponentBlocks(decoder.comp_info[c]);
    }
    for (int c = 0; c < decoder.comps_in_scan; ++c) {
        d->blocksScanned += ComponentBlocks(*decoder.cur_comp_info[c]);
    }
    if (decoder.input_scan_number > kMaxScans ||
        d->blocksScanned > kMaxBlockVisits * pictureBlocks) {
        std::snprintf(d->errors.message, sizeof d->errors.message,
                      "%d scans pass over its blocks more often than any encoder makes them; "
                      "the file is damaged",
                      decoder.input_scan_number);
        std::longjmp(d->errors.jump, 1);
    }
}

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
    if (setjmp(d.errors.jump)) return false;
    // APP1 holds EXIF (with the orientation), APP2 the ICC profile in chunks.
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
    d.orientation = OrientationOf(d.info);
    // libjpeg joins the profile's chunks in their stated order, or finds none when a chunk is
    // missing or numbered wrongly.
    if (!jpeg_read_icc_profile(&d.info, &d.icc, &d.iccSize)) d.iccSize = 0;
    switch (d.info.jpeg_color_space) {
        case JCS_CMYK:
        case JCS_YCCK:
            d.info.out_color_space = JCS_CMYK;
            break;
        default:
            d.info.out_color_space = JCS_RGB;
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
bool DecodeRows(Decoder& d, QImage& image, std::uint8_t* cmykRow) {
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

class DecoderGuard final {
  public:
    explicit DecoderGuard(Decoder& d) : d_(d) {}
    ~DecoderGuard() {
        jpeg_destroy_decompress(&d_.info);
        std::free(d_.icc);
    }
    DecoderGuard(const DecoderGuard&) = delete;
    DecoderGuard& operator=(const DecoderGuard&) = delete;

  private:
    Decoder& d_;
};

[[noreturn]] void Fail(const QString& path, const char* message) {
    throw PictureError(QStringLiteral("Cannot read JPEG picture '%1': %2")
                           .arg(path, QString::fromLocal8Bit(message)));
}

}  // namespace

CoverPicture DecodeJpegFile(const QString& path) {
    QFile file(path);
    OpenPictureFile(file, path);
    Decoder d;
    FileSource source;
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = StopDecoding;
    d.errors.base.emit_message = EmitMessage;
    d.progress.progress_monitor = LimitScans;
    if (setjmp(d.errors.jump)) Fail(path, d.errors.message);
    jpeg_create_decompress(&d.info);
    const DecoderGuard guard(d);
    d.info.progress = &d.progress;
    d.info.client_data = &d;
    ReadFrom(source, file, d.info);

    if (!ReadHeader(d)) Fail(path, d.errors.message);
    CheckPictureSize(d.info.image_width, d.info.image_height, path,
                     JpegDataBytes(file, DataBytesNeeded(d.info.image_width, d.info.image_height)));

    QImage image = NewWorkingBitmap(static_cast<int>(d.info.image_width),
                                    static_cast<int>(d.info.image_height));
    if (image.isNull()) Fail(path, "not enough memory for the picture");
    std::vector<std::uint8_t> cmykRow;
    if (d.info.out_color_space == JCS_CMYK) cmykRow.resize(std::size_t{d.info.image_width} * 4);
    if (!DecodeRows(d, image, cmykRow.empty() ? nullptr : cmykRow.data())) {
        Fail(path, d.errors.message);
    }
    CoverPicture cover;
    cover.Bitmap = TurnUpright(image, d.orientation);
    if (cover.Bitmap.isNull()) Fail(path, "not enough memory for the picture");
    if (d.icc != nullptr && d.iccSize <= kMaxIccProfileBytes) {
        cover.Extras.IccProfile =
            QByteArray(reinterpret_cast<const char*>(d.icc), static_cast<qsizetype>(d.iccSize));
    }
    return cover;
}

}  // namespace lumvault
