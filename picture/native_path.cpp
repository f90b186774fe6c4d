// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/native_path.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include "picture/picture_error.h"
#include "platform/file_descriptor.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;

// True when Qt's text for path gives back the same bytes.
bool QtCanName(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    // A byte that is not UTF-8 decodes to U+FFFD, which encodes as three other bytes, so the
    // comparison fails.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

// The extension, lower-cased, when it is plain ASCII; the format table goes by it.
std::string AsciiExtension(const std::string& path) {
    // "Photo.JPG" gives ".jpg". One byte outside ASCII discards the whole extension, since the
    // result becomes part of a name Qt must be able to write.
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext) {
        if (static_cast<unsigned char>(c) >= 0x80) return {};
        // std::tolower is undefined for negative values, which a plain char may hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext;
}

// A failure that names the stand-in Qt was given names the user's path instead.
[[noreturn]] void Rethrow(const PictureError& error, const QString& standIn,
                          const std::string& path) {
    QString message = QString::fromStdString(error.what());
    // Works by finding standIn in the text, so it must be spelled exactly as it was handed to the
    // loader or saver.
    message.replace(standIn, QFile::decodeName(QByteArray::fromStdString(path)));
    throw PictureError(message);
}

// A private folder (mode 0700) holding a symbolic link with a plain name to the picture, for
// the life of the object.
class LinkedName final {
  public:
    explicit LinkedName(const std::string& target) {
        // mkdtemp overwrites the six X's in place with a unique ending, so it needs a writable
        // string, and pattern holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "lumvault-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw PictureError(QStringLiteral("Cannot open picture '%1': %2")
                                   .arg(QFile::decodeName(QByteArray::fromStdString(target)),
                                        QString::fromLocal8Bit(std::strerror(errno))));
        }
        folder_ = pattern;
        link_ = folder_ / ("picture" + AsciiExtension(target));
        std::error_code ec;
        // The target is made absolute because a relative one would be looked up from the link's
        // own folder, not from the working directory.
        fs::create_symlink(fs::absolute(target, ec), link_, ec);
    }
    ~LinkedName() {
        std::error_code ec;
        // Removes the link itself, not the picture it points to. The error code form keeps a file
        // system failure from throwing out of the destructor.
        fs::remove_all(folder_, ec);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    LinkedName(const LinkedName&) = delete;
    LinkedName& operator=(const LinkedName&) = delete;
    QString Path() const { return QString::fromStdString(link_.string()); }

  private:
    fs::path folder_;
    fs::path link_;
};

// Sixteen hexadecimal digits, padded with zeros; the 17th char holds the terminator. The generator
// is seeded once and carries on from call to call.
std::string RandomDigits() {
    static std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(generator()));
    return text;
}

// The one entry of folder whose name reads as shown, or nothing.
std::optional<QByteArray> EntryReadingAs(const QByteArray& folder, const QString& shown) {
    std::optional<QByteArray> found;
    std::error_code ec;
    // A folder that cannot be opened leaves the iterator at its end, so the result is empty and no
    // exception is thrown for it.
    for (fs::directory_iterator it(folder.toStdString(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const QByteArray name = QByteArray::fromStdString(it->path().filename().string());
        if (QFile::decodeName(name) != shown) continue;
        // With two names reading alike there is no telling which was meant, so neither is
        // returned.
        if (found) return std::nullopt;
        found = name;
    }
    return found;
}

}  // namespace

QByteArray FileNameBytes(const QString& shown) {
    QByteArray direct = QFile::encodeName(shown);
    std::error_code ec;
    // Without U+FFFD nothing was lost. With it, the name may still be literal, as the character
    // can stand in a real file name; symlink_status also finds a link whose target is missing.
    if (!shown.contains(QChar::ReplacementCharacter) ||
        fs::exists(fs::symlink_status(direct.toStdString(), ec))) {
        return direct;
    }
    const QStringList parts = shown.split(u'/');
    QByteArray built;
    // Goes from the root down, so built already holds the true bytes of the outer folders when an
    // inner one is searched. An absolute path splits into an empty first part, which brings back
    // the leading slash.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) built += '/';
        QByteArray part = QFile::encodeName(parts[i]);
        if (parts[i].contains(QChar::ReplacementCharacter) &&
            !fs::exists(fs::symlink_status((built + part).toStdString(), ec))) {
            // An empty built means the first part of a relative path, looked up in the working
            // directory.
            if (auto entry = EntryReadingAs(built.isEmpty() ? QByteArray(".") : built, parts[i]))
                part = *entry;
        }
        built += part;
    }
    return built;
}

CoverPicture LoadCoverAt(const std::string& path, const LoadOptions& options) {
    if (QtCanName(path))
        return LoadCover(QFile::decodeName(QByteArray::fromStdString(path)), options);
    // Declared outside the try block so that the link outlasts the load and its name is still at
    // hand for Rethrow.
    const LinkedName linked(path);
    try {
        return LoadCover(linked.Path(), options);
    } catch (const PictureError& error) {
        Rethrow(error, linked.Path(), path);
    }
}

QImage LoadPictureAt(const std::string& path) {
    if (QtCanName(path))
        return LoadCoverPicture(QFile::decodeName(QByteArray::fromStdString(path)));
    // As in LoadCoverAt, the link must live until the handler has put the user's path into the
    // message.
    const LinkedName linked(path);
    try {
        return LoadCoverPicture(linked.Path());
    } catch (const PictureError& error) {
        Rethrow(error, linked.Path(), path);
    }
}

void SavePictureAt(const QImage& image, const std::string& path, TiffCompression compression,
                   const CoverExtras& extras) {
    if (QtCanName(path)) {
        SavePictureByExtension(image, QFile::decodeName(QByteArray::fromStdString(path)),
                               compression, extras);
        return;
    }
    // Saved under a plain name in the target's folder (reached through the folder's descriptor,
    // whatever bytes name it), then renamed to the exact name in one step.
    const fs::path target(path);
    // A bare file name has no parent path; its folder is the working directory.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Held open until the rename, so the save and the rename work in the same folder even if it is
    // moved meanwhile.
    const FileDescriptor dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
    if (dir.Get() < 0) {
        throw PictureError(QStringLiteral("Unable to create file '%1': %2")
                               .arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Keeps the extension, by which the saver picks the format.
    const std::string plainName = ".lumvault-" + RandomDigits() + AsciiExtension(path);
    // Qt sees only ASCII here: the kernel resolves /proc/self/fd/N to the open folder, whatever
    // its name.
    const QString standIn =
        QStringLiteral("/proc/self/fd/%1/").arg(dir.Get()) + QString::fromStdString(plainName);
    try {
        SavePictureByExtension(image, standIn, compression, extras);
    } catch (const PictureError& error) {
        Rethrow(error, standIn, path);
    }
    // Both names lie in one folder, so the rename swaps the finished file in at once. Until then a
    // picture already at path is untouched.
    if (::renameat(dir.Get(), plainName.c_str(), dir.Get(), target.filename().c_str()) != 0) {
        // Kept before unlinkat, which may set errno itself.
        const int error = errno;
        ::unlinkat(dir.Get(), plainName.c_str(), 0);
        throw PictureError(QStringLiteral("Failed to write '%1': %2")
                               .arg(shown, QString::fromLocal8Bit(std::strerror(error))));
    }
}

}  // namespace lumvault
