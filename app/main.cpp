// The desktop program: the cipher catalogue, one cipher manager, the main window.
#include <QApplication>
#include <QIcon>
#include <QScreen>

#include "app/app_defaults.h"
#include "app/main_window.h"
#include "app/qt_prompter.h"
#include "crypto/cipher_manager.h"
#include "crypto/cipher_registry.h"
#include "crypto/core_dumps.h"
#include "settings/program_settings.h"

int main(int argc, char** argv) {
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
