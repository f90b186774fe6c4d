// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The parts of a TIFF file that decoding its first picture reads (header, first directory and
// the values it points to, and the tiles or strips), laid one after another in memory with the
// directory's offsets moved to match. The copy costs what is read, wherever in the file it
// lies: a small picture whose tiles sit gigabytes into a sparse file takes the memory (and the
// address space) of the picture, not of the file.
#include <tiffio.h>

#include <QString>
#include <cstdint>
#include <vector>

namespace lumvault {

class TiffPartsCopy final {
  public:
    // tif is the file opened for reading at path; its first directory names the parts to copy,
    // and a part larger than a tile or strip of its picture is copied only that far. Throws
    // PictureError naming path when the file cannot be read, or when its directory points at
    // more than maxBytes of values.
    TiffPartsCopy(TIFF* tif, const QString& path, std::uint64_t maxBytes);
    TiffPartsCopy(const TiffPartsCopy&) = delete;
    TiffPartsCopy& operator=(const TiffPartsCopy&) = delete;

    std::uint8_t* Data() { return bytes_.data(); }
    std::uint64_t Size() const { return bytes_.size(); }

  private:
    struct Layout;
    // Appends length bytes of the file from at; returns where they now start, or nothing when
    // they do not lie wholly in the file.
    bool Append(std::uint64_t at, std::uint64_t length, std::uint64_t& placed);
    void CopyDirectory(TIFF* tif, Layout& layout);
    void CopyPictureParts(TIFF* tif, const Layout& layout);

    QString path_;
    int fd_ = -1;
    std::uint64_t fileSize_ = 0;
    std::uint64_t maxBytes_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace lumvault
