// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/tiff/tiff_messages.h"

#include <tiffio.h>

#include <QRegularExpression>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "picture/picture_error.h"

namespace lumvault {
namespace {

// The module (a libtiff function's name or the file name) is left out: it says nothing to a
// user.
QString Format(const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    return QString::fromLocal8Bit(text);
}

// Returning 1 tells libtiff the message is handled, so its default handler stays silent.
int OnError(TIFF*, void* self, const char*, const char* format, va_list args) {
    static_cast<TiffMessages*>(self)->Add(true, Format(format, args));
    return 1;
}

int OnWarning(TIFF*, void* self, const char*, const char* format, va_list args) {
    static_cast<TiffMessages*>(self)->Add(false, Format(format, args));
    return 1;
}

// Files carry many warnings (unknown private tags, for one); a few are enough to explain.
constexpr qsizetype kMaxKeptText = 1000;

void Append(QString& list, const QString& text) {
    if (list.size() >= kMaxKeptText) return;
    if (!list.isEmpty()) list += QStringLiteral("; ");
    list += text;
}

// Before its first row libtiff keeps the row and column it reads at as (uint32)-1, and its read
// errors print them as they are: "at scanline 4294967295" says nothing to a user, so it goes.
QString WithoutUnsetPositions(QString text) {
    static const QRegularExpression tile(
        QStringLiteral(" at row 4294967295, col 4294967295, tile (\\d+)"));
    static const QRegularExpression position(
        QStringLiteral(" at (?:scanline|row|line|strip) 4294967295"));
    text.replace(tile, QStringLiteral(" in tile \\1"));
    text.remove(position);
    return text;
}

}  // namespace

TiffMessages::TiffMessages(const QString& path) : options_(TIFFOpenOptionsAlloc()), path_(path) {
    if (options_ == nullptr) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options_, OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options_, OnWarning, this);
}

TiffMessages::~TiffMessages() {
    TIFFOpenOptionsFree(options_);
}

void TiffMessages::Add(bool isError, const QString& text) {
    QString plain = WithoutUnsetPositions(text);
    plain.remove(path_ + QStringLiteral(": "));
    Append(isError ? errors_ : warnings_, plain);
}

QString TiffMessages::Text() const {
    return HasError() ? errors_ : warnings_;
}

QString TiffMessages::Detail() const {
    const QString text = Text();
    return text.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(text);
}

void ThrowUnreadableTiff(const QString& path, const QString& why) {
    throw PictureError(QStringLiteral("Unable to read TIFF picture '%1': %2").arg(path, why));
}

void ThrowDamagedTiff(const QString& path, const TiffMessages& messages) {
    ThrowUnreadableTiff(path, messages.HasError() ? messages.Text()
                                                  : QStringLiteral("the picture data is damaged"));
}

void ThrowUnwritableTiff(const QString& path, const QString& detail) {
    throw PictureError(QStringLiteral("Failed to write '%1'").arg(path) + detail);
}

}  // namespace lumvault
