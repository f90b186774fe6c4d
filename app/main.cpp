// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop program: the cipher catalogue, one cipher manager, the main window.
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <cstdio>

#include "app/app_defaults.h"
#include "app/main_window.h"
#include "app/qt_prompter.h"
#include "app/start_arguments.h"
#include "app/toolkit_history.h"
#include "crypto/cipher_manager.h"
#include "crypto/cipher_registry.h"
#include "lumvault_version.h"
#include "platform/core_dumps.h"
#include "settings/program_settings.h"

namespace {

// Prints what the arguments ask for instead of starting, or nothing.
bool AnsweredWithoutStarting(const lumvault::StartArguments& parsed) {
    if (parsed.ExitCode < 0) return false;
    std::fputs(parsed.Message.toLocal8Bit().constData(), parsed.ExitCode == 0 ? stdout : stderr);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    lumvault::ForbidCoreDumps();
    const QString version = QString::fromLatin1(lumvault::kVersion);
    // --version and --help answer without a display; the toolkit's own options are not yet
    // taken out here, so only those two are looked at before it starts.
    {
        QList<QByteArray> asked = {QByteArray(argv[0])};
        for (int n = 1; n < argc; ++n) {
            const QByteArray word(argv[n]);
            if (word == "--version" || word == "-v" || word == "--help" || word == "-h") {
                asked << word;
            }
        }
        const lumvault::StartArguments early = lumvault::ParseStartArguments(asked, version);
        if (AnsweredWithoutStarting(early)) return early.ExitCode;
    }

    QApplication application(argc, argv);
    // The application name is the caption of the simple message boxes.
    QApplication::setApplicationName(QString::fromLatin1(lumvault::kProductName));
    QApplication::setApplicationVersion(version);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumvault.svg")));
    QApplication::setDesktopFileName(QStringLiteral("lumvault"));
    lumvault::KeepToolkitHistoryPrivate();
    // The arguments the toolkit left, as bytes (QApplication::arguments() is text, and a file
    // name need not be UTF-8).
    QList<QByteArray> arguments;
    for (int n = 0; n < argc; ++n) arguments << QByteArray(argv[n]);
    const lumvault::StartArguments parsed = lumvault::ParseStartArguments(arguments, version);
    if (AnsweredWithoutStarting(parsed)) return parsed.ExitCode;

    lumvault::RegisterCatalogue();
    lumvault::TCipherManager manager;
    lumvault::QtPrompter prompter;
    lumvault::Tfi window(
        lumvault::SettingsFilePathForWriting(QCoreApplication::applicationFilePath().toStdString()),
        prompter, manager);
    prompter.SetOwner(&window);

    if (const QScreen* screen = window.screen()) {
        QRect place = window.frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        window.move(place.topLeft());
    }
    window.show();
    if (!parsed.Picture.isEmpty()) {
        // Loaded once the window is on screen, as a dropped picture would be.
        QMetaObject::invokeMethod(
            &window, [&window, &parsed] { window.LoadDroppedFile(parsed.Picture); },
            Qt::QueuedConnection);
    }
    return QApplication::exec();
}
