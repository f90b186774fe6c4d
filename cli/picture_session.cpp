// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/picture_session.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "picture/picture_formats.h"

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

}  // namespace lumvault::cli
