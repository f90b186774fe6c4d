// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The parts of a TIFF file that decoding its first picture reads (header, first directory and
// the values it points to, and the tiles or strips), each at its own place in an anonymous
// mapping of the file's length. Pages nothing was copied to take no memory, so a small picture
// in a file padded to gigabytes costs the memory of the picture, not of the file.
#include <tiffio.h>

#include <QString>
#include <cstdint>

namespace lumvault {

class TiffSparseCopy final {
  public:
    // tif is the file opened for reading at path; its first directory names the parts to copy,
    // and a part larger than a tile or strip of its picture is copied only that far. Throws
    // PictureError naming path when the file cannot be read, or when its directory points at
    // more than maxBytes of values.
    TiffSparseCopy(TIFF* tif, const QString& path, std::uint64_t maxBytes);
    TiffSparseCopy(const TiffSparseCopy&) = delete;
    TiffSparseCopy& operator=(const TiffSparseCopy&) = delete;

    std::uint8_t* Data() const { return map_.Data; }
    std::uint64_t Size() const { return map_.Size; }

  private:
    struct Mapping {
        std::uint8_t* Data = nullptr;
        std::uint64_t Size = 0;
        ~Mapping();
    };
    void Copy(int fd, std::uint64_t at, std::uint64_t length);

    QString path_;
    Mapping map_;
    std::uint64_t copied_ = 0;
    std::uint64_t maxBytes_ = 0;
};

}  // namespace lumvault
