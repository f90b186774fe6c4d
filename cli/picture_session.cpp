// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/picture_session.h"

#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/arguments.h"
#include "picture/native_path.h"
#include "picture/picture_formats.h"
#include "platform/interrupt_cleanup.h"
#include "platform/safe_file.h"

namespace lumvault::cli {
namespace {

// Qt's own notes (a missing XDG_RUNTIME_DIR, font set-up) would mix into the one-line errors and
// the output that scripts read; only its critical and fatal messages reach standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

}  // namespace

void EnsureGuiApplicationFor(const std::string& path) {
    if (QGuiApplication::instance() != nullptr) return;
    // Creating it costs more than decoding a small JPEG (the platform plugin, the font set-up),
    // so the formats that work on a bare QImage go without.
    const PictureFormat* format = PictureFormatOfPath(QString::fromStdString(path));
    if (format != nullptr && !format->NeedsGuiApplication) return;
    // Never a display, even one named by an inherited QT_QPA_PLATFORM that cannot be reached
    // (cron, ssh): the command-line program only decodes and encodes pictures.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietQtMessages);
    static int argc = 1;
    static char name[] = "lumvault-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

QImage LoadPicture(const std::string& path) {
    EnsureGuiApplicationFor(path);
    return LoadPictureAt(path);
}

CoverPicture LoadCoverWithExtras(const std::string& path, bool keepMetadata) {
    EnsureGuiApplicationFor(path);
    LoadOptions options;
    options.KeepMetadata = keepMetadata;
    return LoadCoverAt(path, options);
}

namespace {

// Writes through write(name): at path itself when forced, else under a pending name that takes
// path's place only while path is free.
template <typename Write>
void SaveWithoutReplacing(const std::string& path, bool force, const Write& write) {
    if (force) {
        write(path);
        return;
    }
    const std::string pending = PendingNameBeside(path);
    RemovedOnInterrupt guard(pending);
    try {
        write(pending);
        MoveIntoPlace(pending, path, Existing::Keep);
    } catch (...) {
        ::unlink(pending.c_str());
        throw;
    }
}

}  // namespace

void SavePicture(const QImage& image, const std::string& path, TiffCompression compression,
                 const CoverExtras& extras, bool force) {
    EnsureGuiApplicationFor(path);
    SaveWithoutReplacing(path, force, [&](const std::string& name) {
        SavePictureAt(image, name, compression, extras);
    });
}

JpegCoefficients LoadJpegCoefficients(const std::string& path) {
    return ReadJpegCoefficients(QFile::decodeName(QByteArray::fromStdString(path)));
}

void SaveJpegCoefficients(const JpegCoefficients& coefficients, const std::string& path,
                          bool keepMetadata, bool force) {
    JpegWriteOptions options;
    options.KeepMetadata = keepMetadata;
    SaveWithoutReplacing(path, force, [&](const std::string& name) {
        WriteJpegCoefficients(coefficients, QFile::decodeName(QByteArray::fromStdString(name)),
                              options);
    });
}

void CheckOutputKind(const std::string& out) {
    const PictureFormat* format = PictureFormatOfPath(QString::fromStdString(out));
    if (format == nullptr || format->Save == nullptr) {
        throw UsageError("cannot save '" + out + "': use " + SavableExtensions().toStdString() +
                         " (lossy formats destroy hidden data)");
    }
}

void NoteWhatTheOutputDrops(const std::string& out, const CoverExtras& extras) {
    for (const QString& left : extras.Metadata.LeftBehind) {
        std::cerr << "Note: not copied from the cover: " << left.toStdString() << "\n";
    }
    const PictureFormat* format = PictureFormatOfPath(QString::fromStdString(out));
    if (format == nullptr || format->KeepsExtras) return;
    const std::string name =
        QString::fromLatin1(format->Name.data(), format->Name.size()).toUpper().toStdString();
    if (extras.HasTransparency()) {
        std::cerr << "Note: " << name
                  << " has no transparency; the cover's alpha channel is not saved\n";
    }
    if (!extras.Metadata.IsEmpty()) {
        std::cerr << "Note: " << name
                  << " holds no EXIF or XMP; the cover's metadata is not saved\n";
    }
}

}  // namespace lumvault::cli
