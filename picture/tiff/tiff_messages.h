// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// libtiff's error and warning texts, caught per file instead of being printed, so that they
// can go into the error the program shows.
#include <QString>

struct TIFFOpenOptions;

namespace lumvault {

class TiffMessages final {
  public:
    // path is the file's name as libtiff was given it; the texts leave it out, since the
    // error that carries them names the file already.
    explicit TiffMessages(const QString& path);
    ~TiffMessages();
    TiffMessages(const TiffMessages&) = delete;
    TiffMessages& operator=(const TiffMessages&) = delete;

    // Options for TIFFOpenExt / TIFFClientOpenExt that route this file's messages here.
    TIFFOpenOptions* Options() const { return options_; }

    bool HasError() const { return !errors_.isEmpty(); }
    // The errors, or the warnings when there was no error; empty when libtiff said nothing.
    QString Text() const;
    // " (" Text() ")", or nothing when Text() is empty: for appending to a message.
    QString Detail() const;

    void Add(bool isError, const QString& text);

  private:
    TIFFOpenOptions* options_;
    QString path_;
    QString errors_;
    QString warnings_;
};

// The error for a TIFF that was opened but cannot be read: "Unable to read TIFF picture" with
// the reason.
[[noreturn]] void ThrowUnreadableTiff(const QString& path, const QString& why);

// ThrowUnreadableTiff for pixel data libtiff failed on: its errors, or "the picture data is
// damaged" when it said nothing.
[[noreturn]] void ThrowDamagedTiff(const QString& path, const TiffMessages& messages);

// The error for a TIFF that cannot be written: "Failed to write" followed by detail (libtiff's
// messages, see TiffMessages::Detail).
[[noreturn]] void ThrowUnwritableTiff(const QString& path, const QString& detail = {});

}  // namespace lumvault
