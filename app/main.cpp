// The desktop program: the cipher catalogue, one cipher manager, the main window.
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <cstdio>
#include <cstring>

#include "app/app_defaults.h"
#include "app/main_window.h"
#include "app/qt_prompter.h"
#include "crypto/cipher_manager.h"
#include "crypto/cipher_registry.h"
#include "crypto/core_dumps.h"
#include "lumvault_version.h"
#include "settings/program_settings.h"

namespace {

// Answers --version and --help without a display; every other argument is Qt's.
bool AnsweredFromTheCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("lumvault %s\n", lumvault::kVersion);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: lumvault [--version] [--help] [Qt options]\n\n"
                "Opens the window that hides a file inside the pixels of a picture and gets it\n"
                "back. The command-line program lumvault-cli does the same for scripts.\n");
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnsweredFromTheCommandLine(argc, argv)) return 0;
    lumvault::ForbidCoreDumps();
    QApplication application(argc, argv);
    // The application name is the caption of the simple message boxes.
    QApplication::setApplicationName(QString::fromLatin1(lumvault::kProductName));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumvault.svg")));
    QApplication::setDesktopFileName(QStringLiteral("lumvault"));

    lumvault::RegisterCatalogue();
    lumvault::TCipherManager manager;
    lumvault::QtPrompter prompter;
    lumvault::Tfi window(
        lumvault::SettingsFilePath(QCoreApplication::applicationFilePath().toStdString()), prompter,
        manager);
    prompter.SetOwner(&window);

    if (const QScreen* screen = window.screen()) {
        QRect place = window.frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        window.move(place.topLeft());
    }
    window.show();
    return QApplication::exec();
}
