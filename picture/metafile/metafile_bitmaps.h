// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Bitmaps inside metafiles. The converting libraries decode every embedded bitmap at the size
// its header claims, whatever the page it is drawn on, so a record of a few hundred bytes could
// make them decode gigabytes. Each claim is checked here before they see the file.
#include <QString>
#include <cstdint>

namespace lumvault {

class MetafileBitmaps final {
  public:
    // kind ("WMF", "EMF") and path name the file in messages; fileBytes is its length.
    MetafileBitmaps(const char* kind, const QString& path, std::int64_t fileBytes);

    // One bitmap: its header (a BITMAPCOREHEADER or a BITMAPINFOHEADER or later) at header,
    // with headerRoom bytes of its record from there on, and bitsRoom bytes of pixel data.
    // Throws PictureError when the header is damaged, the picture is larger than the picture
    // limits allow, uncompressed pixel rows run past bitsRoom, or this bitmap together with
    // those checked before claims more pixels than the file's length allows (see
    // kMetafileBitmapPixels in picture_limits.h). at is the record's place, for the message.
    void Check(const std::uint8_t* header, std::int64_t headerRoom, std::int64_t bitsRoom,
               std::int64_t at);

    // Throws PictureError: the bitmap of the record at byte at is damaged.
    [[noreturn]] void Damaged(std::int64_t at) const;

  private:
    [[noreturn]] void Refuse(const QString& why) const;

    const char* kind_;
    QString path_;
    std::int64_t fileBytes_;
    std::int64_t pixels_ = 0;
};

}  // namespace lumvault
