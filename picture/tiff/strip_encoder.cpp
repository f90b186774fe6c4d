// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/tiff/strip_encoder.h"

#include <tiffio.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace lumvault {

// The scratch file as libtiff sees it: each strip is appended at its end, but only the bytes
// from Base on are kept, and the encoder drops them once it has taken its strip out. Nothing is
// read back, and what libtiff writes below Base (on closing, the header's link to the directory)
// is not needed.
struct TiffStripEncoder::MemoryFile {
    std::vector<std::uint8_t> Bytes;
    std::uint64_t Base = 0;
    std::uint64_t Position = 0;
};

namespace {

using MemoryFile = TiffStripEncoder::MemoryFile;

MemoryFile& FileOf(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

tmsize_t ReadProc(thandle_t, void*, tmsize_t) {
    return -1;
}

// libtiff is C: a failure is a short count, never an exception through it.
tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
    MemoryFile& file = FileOf(handle);
    if (size < 0) return -1;
    const std::uint64_t end = file.Position + static_cast<std::uint64_t>(size);
    const std::uint64_t start = std::max(file.Position, file.Base);
    if (end > start) {
        try {
            if (end - file.Base > file.Bytes.size()) file.Bytes.resize(end - file.Base);
        } catch (const std::bad_alloc&) {
            return -1;
        } catch (const std::length_error&) {
            return -1;
        }
        std::memcpy(file.Bytes.data() + (start - file.Base),
                    static_cast<const std::uint8_t*>(data) + (start - file.Position), end - start);
    }
    file.Position = end;
    return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = FileOf(handle);
    std::uint64_t target = offset;
    if (whence == SEEK_CUR) target += file.Position;
    if (whence == SEEK_END) target += file.Base + file.Bytes.size();
    file.Position = target;
    return target;
}

int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    const MemoryFile& file = FileOf(handle);
    return file.Base + file.Bytes.size();
}
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

}  // namespace

TiffStripEncoder::TiffStripEncoder(const TiffLayout& layout, const QString& path)
    : layout_(layout),
      path_(path),
      samples_(layout.RowBytes() * static_cast<std::size_t>(layout.RowsPerStrip)),
      file_(std::make_unique<MemoryFile>()),
      messages_(path) {
    tif_ = TIFFClientOpenExt(QFile::encodeName(path).constData(), "w", file_.get(), ReadProc,
                             WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc,
                             messages_.Options());
    if (tif_ == nullptr || !SetTiffTags(tif_, layout)) {
        const QString detail = messages_.Detail();
        if (tif_ != nullptr) TIFFClose(tif_);
        ThrowUnwritableTiff(path, detail);
    }
}

// Closing writes the scratch file's directory, into memory that is then dropped.
TiffStripEncoder::~TiffStripEncoder() {
    TIFFClose(tif_);
}

void TiffStripEncoder::Encode(const QImage& rgb, const QImage& alpha, std::uint32_t strip,
                              std::vector<std::uint8_t>& bytes) {
    const int firstRow = static_cast<int>(strip) * layout_.RowsPerStrip;
    const int rows = std::min(layout_.RowsPerStrip, layout_.Height - firstRow);
    CopyStripSamples(rgb, alpha, layout_, firstRow, rows, samples_.data());
    const auto size = static_cast<tmsize_t>(layout_.RowBytes()) * rows;
    MemoryFile& file = *file_;
    bool ok =
        TIFFWriteEncodedStrip(tif_, strip, samples_.data(), size) == size && !messages_.HasError();
    const std::uint64_t offset = TIFFGetStrileOffset(tif_, strip);
    const std::uint64_t count = TIFFGetStrileByteCount(tif_, strip);
    ok = ok && offset >= file.Base && offset - file.Base <= file.Bytes.size() &&
         count <= file.Bytes.size() - (offset - file.Base);
    if (!ok) ThrowUnwritableTiff(path_, messages_.Detail());
    const auto begin = file.Bytes.begin() + static_cast<std::ptrdiff_t>(offset - file.Base);
    bytes.assign(begin, begin + static_cast<std::ptrdiff_t>(count));
    file.Base += file.Bytes.size();
    file.Bytes.clear();
}

}  // namespace lumvault
