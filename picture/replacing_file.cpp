#include "picture/replacing_file.h"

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
    if (file_.write(static_cast<const char*>(data), size) != size) {
        throw PictureError(QStringLiteral("Failed to write '%1'").arg(path_) + Detail());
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
