// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/jpeg_decoder.h"

#include <jerror.h>

#include <cstdlib>

#include "picture/picture_error.h"

namespace lumvault {
namespace {

// Each scan of a progressive file passes over every block of the components it covers, so a
// small file that repeats a refinement scan a thousand times costs seconds of work on a large
// picture. Real encoders visit each block a handful of times (about ten scans, at most six of
// them over one component); beyond kMaxBlockVisits per block of the picture, or kMaxScans
// scans, the file is refused as damaged.
constexpr int kMaxScans = 1000;
constexpr std::int64_t kMaxBlockVisits = 32;

// The file is pulled through a window of this size as the decoder needs it.
constexpr std::size_t kReadWindow = 64 * 1024;

[[noreturn]] void StopOnError(j_common_ptr info) {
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
            StopOnError(info);
        default:
            break;
    }
}

void StartReading(j_decompress_ptr) {}
void StopReading(j_decompress_ptr) {}

boolean FillWindow(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegFileSource*>(info->src);
    const qint64 got = source->file->read(reinterpret_cast<char*>(source->window.data()),
                                          static_cast<qint64>(source->window.size()));
    if (got < 0) {
        auto* d = static_cast<JpegDecoder*>(info->client_data);
        StopJpegWork(d->errors, qPrintable(source->file->errorString()));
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

std::int64_t ComponentBlocks(const jpeg_component_info& component) {
    return std::int64_t{component.width_in_blocks} * component.height_in_blocks;
}

// Called by libjpeg between pieces of input work; counts the blocks each new scan covers.
void LimitScans(j_common_ptr info) {
    auto* d = static_cast<JpegDecoder*>(info->client_data);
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

}  // namespace

jpeg_error_mgr* JpegErrorManager(JpegErrors& errors) {
    jpeg_std_error(&errors.base);
    errors.base.error_exit = StopOnError;
    errors.base.emit_message = EmitMessage;
    return &errors.base;
}

void StopJpegWork(JpegErrors& errors, const char* message) {
    std::snprintf(errors.message, sizeof errors.message, "%s", message);
    std::longjmp(errors.jump, 1);
}

void StartJpegDecoder(JpegDecoder& d, QFile& file) {
    JpegFileSource& source = d.source;
    source.window.resize(kReadWindow);
    d.info.err = JpegErrorManager(d.errors);
    d.progress.progress_monitor = LimitScans;
    jpeg_create_decompress(&d.info);
    d.info.progress = &d.progress;
    d.info.client_data = &d;
    source.file = &file;
    source.base.init_source = StartReading;
    source.base.fill_input_buffer = FillWindow;
    source.base.skip_input_data = SkipInput;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = StopReading;
    d.info.src = &source.base;
}

void FailJpegRead(const QString& path, const char* message) {
    throw PictureError(QStringLiteral("Cannot read JPEG picture '%1': %2")
                           .arg(path, QString::fromLocal8Bit(message)));
}

}  // namespace lumvault
