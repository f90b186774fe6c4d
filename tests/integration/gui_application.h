// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The picture layer needs a QGuiApplication; the integration tests make one, offscreen unless a
// platform is set, the first time a test asks.
#include <QGuiApplication>

namespace lumvault::test {

inline void EnsureApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "integration_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app =
        QGuiApplication::instance() != nullptr ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace lumvault::test
