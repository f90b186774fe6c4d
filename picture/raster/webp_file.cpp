// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/webp_file.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <memory>

#include "picture/icc_profile.h"

namespace lumvault {
namespace {

// Reads the ICC profile out of a WebP file and encodes pictures as lossless WebP through libwebp.
// Encoding fills libwebp's pixel buffer, collects the output in a memory writer and, when there is
// a profile, passes the finished file through the muxer to add it. The libwebp objects are held by
// owners that free them on every return path, and failures come back as an empty array, not as an
// exception.
struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct MuxDeleter {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// Owns both the pixel buffer and the encoder's output, which libwebp frees by separate calls. Both
// are initialised at once, so the destructor is valid even when nothing was allocated. It is not
// copyable, as a copy would free the same memory twice.
class EncodedPicture final {
  public:
    EncodedPicture() {
        WebPPictureInit(&picture_);
        WebPMemoryWriterInit(&writer_);
    }
    ~EncodedPicture() {
        WebPPictureFree(&picture_);
        WebPMemoryWriterClear(&writer_);
    }
    EncodedPicture(const EncodedPicture&) = delete;
    EncodedPicture& operator=(const EncodedPicture&) = delete;
    WebPPicture& Picture() { return picture_; }
    WebPMemoryWriter& Writer() { return writer_; }

  private:
    WebPPicture picture_{};
    WebPMemoryWriter writer_{};
};

// libwebp's own pixel words, 0xAARRGGBB; alpha 255 where there is no alpha channel.
void FillArgb(WebPPicture& picture, const QImage& rgb888, const QImage& alpha) {
    for (int y = 0; y < rgb888.height(); ++y) {
        const std::uint8_t* in = rgb888.constScanLine(y);
        const std::uint8_t* a = alpha.isNull() ? nullptr : alpha.constScanLine(y);
        // The stride counts 32-bit pixels, not bytes, and may exceed the width. Opacity 255 with
        // the colour 10 20 30 (hex) becomes 0xFF102030.
        std::uint32_t* out = picture.argb + std::size_t(y) * picture.argb_stride;
        for (int x = 0; x < rgb888.width(); ++x, in += 3) {
            const std::uint32_t opacity = a != nullptr ? a[x] : 0xFFu;
            out[x] = opacity << 24 | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
        }
    }
}

QByteArray WithIccProfile(const QByteArray& webp, const QByteArray& profile) {
    const WebPData image{reinterpret_cast<const std::uint8_t*>(webp.constData()),
                         static_cast<std::size_t>(webp.size())};
    // With copy_data 0 the muxer only points into webp and profile, so both must stay alive and
    // unchanged until WebPMuxAssemble has built the new file.
    const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&image, /*copy_data=*/0));
    if (mux == nullptr) return {};
    const WebPData icc{reinterpret_cast<const std::uint8_t*>(profile.constData()),
                       static_cast<std::size_t>(profile.size())};
    WebPData assembled{};
    if (WebPMuxSetChunk(mux.get(), "ICCP", &icc, /*copy_data=*/0) != WEBP_MUX_OK ||
        WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) {
        return {};
    }
    QByteArray result(reinterpret_cast<const char*>(assembled.bytes),
                      static_cast<qsizetype>(assembled.size));
    // WebPMuxAssemble allocated this buffer for the caller; result already holds its own copy.
    WebPDataClear(&assembled);
    return result;
}

}  // namespace

QByteArray WebpIccProfile(const QByteArray& webp) {
    const WebPData data{reinterpret_cast<const std::uint8_t*>(webp.constData()),
                        static_cast<std::size_t>(webp.size())};
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
    if (demux == nullptr) return {};
    if ((WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) == 0) return {};
    WebPChunkIterator chunk{};
    if (!WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) return {};
    QByteArray profile;
    // A profile above the limit is treated as absent. An accepted one is copied, since the chunk's
    // bytes point into the caller's file data.
    if (chunk.chunk.size <= kMaxIccProfileBytes) {
        profile = QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes),
                             static_cast<qsizetype>(chunk.chunk.size));
    }
    WebPDemuxReleaseChunkIterator(&chunk);
    return profile;
}

QByteArray EncodeLosslessWebp(const QImage& rgb888, const QImage& alpha,
                              const QByteArray& iccProfile) {
    if (rgb888.width() > kMaxWebpSide || rgb888.height() > kMaxWebpSide) return {};
    WebPConfig config;
    if (!WebPConfigInit(&config)) return {};
    config.lossless = 1;
    config.exact = 1;  // keep the colours under alpha 0
    EncodedPicture encoded;
    WebPPicture& picture = encoded.Picture();
    // Must be set, like the width and height, before WebPPictureAlloc, which uses it to choose
    // between ARGB words and YUV planes. FillArgb writes to the ARGB words, and YUV would not keep
    // the colours exactly.
    picture.use_argb = 1;
    picture.width = rgb888.width();
    picture.height = rgb888.height();
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &encoded.Writer();
    if (!WebPPictureAlloc(&picture)) return {};
    FillArgb(picture, rgb888, alpha);
    if (!WebPEncode(&config, &picture)) return {};
    // Copied because the writer's memory is freed when encoded goes out of scope.
    QByteArray plain(reinterpret_cast<const char*>(encoded.Writer().mem),
                     static_cast<qsizetype>(encoded.Writer().size));
    if (iccProfile.isEmpty()) return plain;
    return WithIccProfile(plain, iccProfile);
}

}  // namespace lumvault
