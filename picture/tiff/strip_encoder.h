// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Strips of a TIFF compressed apart from the file, by libtiff's own codec, so that several
// strips can be compressed at once on different threads and written to the file raw, in order.
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/tiff/tiff_layout.h"
#include "picture/tiff/tiff_messages.h"

namespace lumvault {

// A scratch TIFF in memory with the file's own tags: a strip written to it with
// TIFFWriteEncodedStrip is compressed exactly as the file would compress it, and its bytes are
// cut out. Only the strip in progress is kept in memory. One encoder serves one thread at a time;
// several encoders may work at once, but only once all of them are made: making one sets up its
// codec, and PixarLog's set-up writes libtiff globals that the others' encoding reads.
class TiffStripEncoder final {
  public:
    // path is the file's, for the messages. Throws PictureError "Failed to write '<path>'".
    TiffStripEncoder(const TiffLayout& layout, const QString& path);
    ~TiffStripEncoder();
    TiffStripEncoder(const TiffStripEncoder&) = delete;
    TiffStripEncoder& operator=(const TiffStripEncoder&) = delete;

    // The compressed bytes of strip number strip of the picture (RGB888, with the Alpha8 alpha
    // when the layout has alpha) into bytes. Throws PictureError "Failed to write '<path>'" with
    // libtiff's reason.
    void Encode(const QImage& rgb, const QImage& alpha, std::uint32_t strip,
                std::vector<std::uint8_t>& bytes);

    struct MemoryFile;

  private:
    TiffLayout layout_;
    QString path_;
    std::vector<std::uint8_t> samples_;
    std::unique_ptr<MemoryFile> file_;
    // Declared before the handle, which reports into it until it is closed.
    TiffMessages messages_;
    TIFF* tif_ = nullptr;
};

}  // namespace lumvault
