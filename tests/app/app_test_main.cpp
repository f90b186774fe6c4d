// SPDX-License-Identifier: GPL-2.0-or-later
// GUI tests need a QApplication alive for the whole run, so this suite brings its own main.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "crypto/cipher_registry.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Numbers in the log follow the system locale; the tests expect a decimal point.
    qputenv("LC_ALL", "C.UTF-8");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumvault"));
    lumvault::RegisterCatalogue();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
