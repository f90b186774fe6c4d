// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every libjpeg reader and writer of the program shares: libjpeg's errors turned into a
// jump back to the caller with the message kept, nothing ever printed, the file pulled through a
// small window, and the bound on the work a progressive file may ask for.
//
// libjpeg reports errors by calling error_exit, which must not return. Ours jumps back to the
// setjmp of the phase that called libjpeg, so only plain C data may live in the frames between
// that setjmp and libjpeg.

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <QFile>
#include <QString>
#include <csetjmp>
#include <vector>

namespace lumvault {

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The error manager to give libjpeg (its err): errors jump to errors.jump with the message
// kept, and warnings about damaged data (which libjpeg would fill with invented pixels or
// coefficients) are errors too; nothing is printed.
jpeg_error_mgr* JpegErrorManager(JpegErrors& errors);

// Ends the work in progress: keeps message as the error's text and jumps back.
[[noreturn]] void StopJpegWork(JpegErrors& errors, const char* message);

// libjpeg reads the file through a small window, refilled as it decodes: the compressed file
// never sits whole in memory.
struct JpegFileSource {
    jpeg_source_mgr base{};
    QFile* file = nullptr;
    std::vector<JOCTET> window;
};

// A decompressor with the project's error manager, file source and bound on progressive work.
// client_data points at the JpegDecoder itself.
struct JpegDecoder {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    JpegFileSource source;
    int scanSeen = 0;
    std::int64_t blocksScanned = 0;
};

// Sets d up to read file, which stays open while d is used. Call after a setjmp on
// d.errors.jump: creating the decompressor can fail.
void StartJpegDecoder(JpegDecoder& d, QFile& file);

class JpegDecoderGuard final {
  public:
    explicit JpegDecoderGuard(JpegDecoder& d) : d_(d) {}
    ~JpegDecoderGuard() { jpeg_destroy_decompress(&d_.info); }
    JpegDecoderGuard(const JpegDecoderGuard&) = delete;
    JpegDecoderGuard& operator=(const JpegDecoderGuard&) = delete;

  private:
    JpegDecoder& d_;
};

// Throws PictureError "Cannot read JPEG picture '<path>': <message>".
[[noreturn]] void FailJpegRead(const QString& path, const char* message);

}  // namespace lumvault
