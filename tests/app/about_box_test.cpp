// SPDX-License-Identifier: GPL-2.0-or-later
// The about box and the Info button.
#include "app/about_box.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "app_fixture.h"
#include "lumvault_version.h"

namespace lumvault::testing {
namespace {

using AboutBoxTest = AppTest;

// The box is built directly here, with a callback that records addresses, so no main window
// setting and no browser take part.
TEST_F(AboutBoxTest, ShowsTheNameAndTheAddressAndOpensIt) {
    QStringList opened;
    Tsimplyabout about(
        QStringLiteral("https://example.org/lv"),
        [&](const QString& address) { opened << address; }, nullptr);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Information and copyright"));
    EXPECT_EQ(about.size(), QSize(328, 105));
    auto* version = about.findChild<QLabel*>(QStringLiteral("Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Version ") + QString::fromLatin1(kVersion) +
                                   QStringLiteral(" · ") + QString::fromLatin1(kLicence));
    // The box has a fixed size of 328 by 105, so a longer version or licence text would be cut off
    // without any error. Comparing the wanted width with the given one catches that.
    EXPECT_LE(version->sizeHint().width(), version->width()) << "the line is clipped";
    auto* name = about.findChild<QLabel*>(QStringLiteral("Label1"));
    auto* web = about.findChild<QLabel*>(QStringLiteral("Label2"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Lumvault"));
    EXPECT_EQ(web->text(), QStringLiteral("WEB: https://example.org/lv"));

    // The events are sent straight to the label, as no real pointer moves in the test. sendEvent
    // returns after delivery, so the colours can be checked on the next line.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(web, &enter);
    EXPECT_EQ(web->palette().color(QPalette::WindowText), QColor(Qt::red));
    // Entering the address label recolours the name label as well, and leaving it turns both
    // black.
    EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor(Qt::green));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(web, &leave);
    EXPECT_EQ(web->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor(Qt::black));

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(web, &release);
    // Comparing the whole list shows that one release opened the address once, without the "WEB: "
    // prefix of the label.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/lv")});
}

TEST_F(AboutBoxTest, InfoButtonShowsTheAddressFromTheSettings) {
    // SetUp has already made the window, so the address must be read from the file after this
    // point.
    PutSetting("url", "https://example.net/");
    QString shown;
    // aboutclick does not return until the box is closed. The timer is therefore started first and
    // fires inside the box's own event loop, where it reads the label and closes the box.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<Tsimplyabout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        shown = about->findChild<QLabel*>(QStringLiteral("Label2"))->text();
        about->close();
    });
    window_->show();
    window_->aboutclick();
    EXPECT_EQ(shown, QStringLiteral("WEB: https://example.net/"));
    EXPECT_TRUE(Button("aboutb")->isEnabled());
}

// Without an address in the settings the project's own is shown: its installed documentation.
TEST_F(AboutBoxTest, WithoutAnAddressInTheSettingsTheProjectsOwnIsShown) {
    bool visible = false;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<Tsimplyabout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        auto* web = about->findChild<QLabel*>(QStringLiteral("Label2"));
        // isVisibleTo asks whether the label itself is hidden within the box, whatever the state
        // of the box on the screen.
        visible = web->isVisibleTo(about);
        shown = web->text();
        about->close();
    });
    window_->show();
    window_->aboutclick();
    EXPECT_TRUE(visible);
    EXPECT_EQ(shown, QStringLiteral("WEB: ") + QString::fromLatin1(kProjectAddress));
    EXPECT_TRUE(shown.contains(QStringLiteral("/doc/lumvault/"))) << shown.toStdString();
}

}  // namespace
}  // namespace lumvault::testing
