// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An output file written to a temporary file in the target's folder and renamed over the
// target only when complete. Destroyed without Commit (an exception on the way), it removes
// the temporary file and leaves the target as it was.
#include <QSaveFile>
#include <QString>

namespace lumvault {

class ReplacingFile final {
  public:
    // Throws PictureError "Unable to create file '<path>'" + detail.
    explicit ReplacingFile(const QString& path);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    QSaveFile& Device() { return file_; }
    // Both throw PictureError "Failed to write '<path>'" + detail.
    void Write(const void* data, qint64 size);
    void Commit();

    // ": " and the system's reason for the last failure.
    QString Detail() const;

  private:
    QString path_;
    QSaveFile file_;
};

}  // namespace lumvault
