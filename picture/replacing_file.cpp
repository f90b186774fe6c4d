// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/replacing_file.h"

#include <cerrno>
#include <cstring>

#include "picture/picture_error.h"

namespace lumvault {

ReplacingFile::ReplacingFile(const QString& path) : path_(path), file_(path) {
    // Writing in place would destroy the old file on a failure half way.
    file_.setDirectWriteFallback(false);
    if (!file_.open(QIODevice::WriteOnly)) {
        throw PictureError(QStringLiteral("Unable to create file '%1'").arg(path_) + Detail());
    }
}

void ReplacingFile::Write(const void* data, qint64 size) {
    errno = 0;
    if (file_.write(static_cast<const char*>(data), size) != size) {
        // A write the disk cut short part way comes back from Qt as a short count with no
        // reason of its own; the system's reason is still in errno.
        const int reason = errno;
        const bool qtKnowsWhy = file_.error() != QFileDevice::NoError &&
                                file_.errorString() != QStringLiteral("Unknown error");
        throw PictureError(
            QStringLiteral("Failed to write '%1'").arg(path_) +
            (qtKnowsWhy || reason == 0
                 ? Detail()
                 : QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(reason))));
    }
}

void ReplacingFile::Commit() {
    if (!file_.commit()) {
        throw PictureError(QStringLiteral("Failed to write '%1'").arg(path_) + Detail());
    }
}

QString ReplacingFile::Detail() const {
    return QStringLiteral(": ") + file_.errorString();
}

}  // namespace lumvault
