// SPDX-License-Identifier: GPL-2.0-or-later
// The main window without a mouse: Tab order and the focus mark, Return and Space, shortcuts,
// tooltips, and what a screen reader is told.
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/log_view.h"
#include "app/picture_view.h"
#include "app_fixture.h"

namespace lumvault::testing {
namespace {

// Keys are sent to the shown, active window, and the outcome is read from the focus widget,
// grabbed pixels or the prompter's record of what was asked. ShowActive must come before keys that
// depend on focus or shortcuts, and again after a dialog has closed. A queued std::nullopt cancels
// a prompt, so a test can prove that a command ran without loading or writing anything. Contrast
// works on colours alone and needs no window.
class KeyboardTest : public AppTest {
  protected:
    void ShowActive() {
        window_->show();
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
        // Waits with the event loop running, because the window system grants activation and not
        // at once. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    static QString FocusName() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    }
    // Relative luminance contrast, as used for text and control contrast on screens.
    static double Contrast(const QColor& a, const QColor& b) {
        // Each channel is scaled to 0..1 and made linear before weighting, and the weights add up
        // to 1: white gives 1 and black 0.
        auto luminance = [](const QColor& c) {
            auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
                   0.0722 * channel(c.blue());
        };
        const double la = luminance(a), lb = luminance(b);
        // The larger luminance goes on top, so the order of the arguments does not matter, and
        // 0.05 keeps black from dividing by zero. White on black gives 1.05 / 0.05 = 21, equal
        // colours give 1.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }
};

struct CommandCase {
    const char* Name;
    QKeyCombination Key;
    const char* Tooltip;
};

// The first three entries must stay Flash, Catch and Save: the shortcut test takes them by index
// as the commands that need a picture.
const CommandCase kCommands[] = {
    {"flashb", Qt::CTRL | Qt::Key_H, "Hide a file in this picture (Ctrl+H)"},
    {"catchb", Qt::CTRL | Qt::Key_R, "Get the hidden file back out of this picture (Ctrl+R)"},
    {"saveb", Qt::CTRL | Qt::Key_S, "Save this picture with the file hidden in it (Ctrl+S)"},
    {"loadb", Qt::CTRL | Qt::Key_O,
     "Load a picture to hide a file in or to reveal one from (Ctrl+O)"},
    {"Label1", Qt::CTRL | Qt::Key_Comma,
     "Choose the container Flash hides in (sealed unless you choose classic), the classic "
     "container's bit seed, magic number, cipher and mode, and the TIFF compression (Ctrl+,)"},
    {"aboutb", QKeyCombination(Qt::Key_F1), "Show the version, licence and web address (F1)"},
};

TEST_F(KeyboardTest, TabWalksTheCommandsAndTheLogWithAVisibleMark) {
    // Flash, Catch and Save can take the focus only once a picture is loaded.
    Load(WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(32, 32)));
    ShowActive();
    Button("flashb")->setFocus();
    // Flash stands at both ends to show that Tab wraps round: eight entries make seven presses.
    const QStringList order = {"flashb", "catchb", "saveb", "loadb",
                               "Label1", "aboutb", "Log",   "flashb"};
    ASSERT_EQ(FocusName(), order[0]);
    for (int n = 1; n < order.size(); ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(FocusName(), order[n]) << "after Tab " << n;
    }
    // The walk forward ended on the last entry, Flash, so the first step back must reach entry 6,
    // the log.
    for (int n = order.size() - 2; n >= 0; --n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(FocusName(), order[n]) << "after Shift+Tab back to " << n;
    }
    // The log's panel is framed in the focus colour only while the log has the focus.
    auto* panel = window_->findChild<QFrame*>(QStringLiteral("Panel1"));
    Button("aboutb")->setFocus();
    EXPECT_EQ(panel->frameShape(), QFrame::NoFrame);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(panel->frameShape(), QFrame::Box);
    EXPECT_EQ(panel->palette().color(QPalette::WindowText), LabelButton::FocusColour());
}

TEST_F(KeyboardTest, FocusedButtonIsFramedInTheFocusColour) {
    ShowActive();
    LabelButton* load = Button("loadb");
    load->setFocus();
    const QImage shot = load->grab().toImage();
    // Pixel 1 from the left edge at half height lies on the frame. The same pixel is taken again
    // after the focus has moved, to show that the mark goes away.
    EXPECT_EQ(shot.pixelColor(1, load->height() / 2), LabelButton::FocusColour());
    Button("Label1")->setFocus();
    EXPECT_NE(load->grab().toImage().pixelColor(1, load->height() / 2), LabelButton::FocusColour());
}

TEST_F(KeyboardTest, TabSkipsDisabledCommandsAtStart) {
    ShowActive();
    Button("loadb")->setFocus();
    // With no picture loaded, the step back from Load passes three disabled buttons and wraps to
    // the log.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), QStringLiteral("Log")) << "Flash, Catch and Save are skipped";
}

TEST_F(KeyboardTest, ReturnAndSpaceRunTheFocusedCommand) {
    ShowActive();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // One cancelled dialog per key: Spent shows that this key opened it, and the total of 3
        // after the loop that none opened it twice.
        prompter_.OpenAnswers.push_back(std::nullopt);
        Button("loadb")->setFocus();
        QTest::keyClick(Button("loadb"), key);
        EXPECT_TRUE(prompter_.Spent()) << key;
        EXPECT_EQ(FocusName(), QStringLiteral("loadb")) << "the focus stays where it was";
    }
    EXPECT_EQ(prompter_.Of(QStringLiteral("open")).size(), 3u);
}

TEST_F(KeyboardTest, ShortcutsRunTheirCommandOnlyWhenItIsEnabled) {
    ShowActive();
    // Before a picture: Ctrl+H, Ctrl+R and Ctrl+S do nothing.
    for (const CommandCase& command : {kCommands[0], kCommands[1], kCommands[2]}) {
        QTest::keyClick(window_.get(), command.Key.key(), command.Key.keyboardModifiers());
    }
    EXPECT_TRUE(prompter_.Prompts.empty());

    Load(WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(64, 64)));
    // Load itself goes through the open prompt, so its record is cleared to let each shortcut be
    // counted from zero.
    prompter_.Prompts.clear();
    prompter_.OpenAnswers.push_back(std::nullopt);  // Ctrl+H: the file to hide
    QTest::keyClick(window_.get(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_EQ(prompter_.Prompts.size(), 1u);
    EXPECT_EQ(prompter_.Prompts[0].Caption, QStringLiteral("Choose the file to hide"));

    prompter_.Prompts.clear();
    // Ctrl+R: no classic header, so the password (the picture may be sealed), cancelled.
    prompter_.PasswordAnswers.push_back(std::nullopt);
    QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(prompter_.Prompts.size(), 1u);
    EXPECT_EQ(prompter_.Prompts[0].Kind, QStringLiteral("password"));

    prompter_.Prompts.clear();
    prompter_.SaveAnswers.push_back(SaveAnswer{std::nullopt, 0});
    QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(prompter_.Prompts.size(), 1u);
    EXPECT_EQ(prompter_.Prompts[0].Caption, QStringLiteral("Choose name for picture"));

    prompter_.Prompts.clear();
    prompter_.OpenAnswers.push_back(std::nullopt);
    QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(prompter_.Prompts.size(), 1u);
    EXPECT_EQ(prompter_.Prompts[0].Caption, QStringLiteral("Load a picture"));
    EXPECT_TRUE(prompter_.Spent());
}

TEST_F(KeyboardTest, SettingsAboutAndQuitHaveTheirKeys) {
    ShowActive();
    bool settingsSeen = false;
    bool aboutSeen = false;
    // The dialog runs its own event loop inside keyClick, so the check has to be queued beforehand
    // and runs once that loop is turning. It must also close the dialog, or keyClick would not
    // return. If the key opens nothing, the flag is still false when it is tested.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        settingsSeen = dialog && dialog->objectName() == QStringLiteral("Form2");
        if (dialog) dialog->close();
    });
    QTest::keyClick(window_.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(settingsSeen);
    ShowActive();
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        aboutSeen = dialog && dialog->objectName() == QStringLiteral("simplyabout");
        if (dialog) dialog->close();
    });
    QTest::keyClick(window_.get(), Qt::Key_F1);
    EXPECT_TRUE(aboutSeen);
    ShowActive();
    // Comes last, as it closes the window the other keys need.
    QTest::keyClick(window_.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window_->isVisible()) << "Ctrl+Q closes the window";
}

TEST_F(KeyboardTest, EveryCommandHasATooltipWithItsKeyAndIsAButtonToScreenReaders) {
    for (const CommandCase& command : kCommands) {
        LabelButton* button = Button(command.Name);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(command.Tooltip)) << command.Name;
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(spoken, nullptr) << command.Name;
        EXPECT_EQ(spoken->role(), QAccessible::Button) << command.Name;
        EXPECT_FALSE(spoken->text(QAccessible::Name).isEmpty()) << command.Name;
        EXPECT_EQ(spoken->text(QAccessible::Description), QString::fromLatin1(command.Tooltip));
    }
    // For the picture and the log only the presence of a name and a description is checked, so
    // their wording may change freely.
    for (const char* name : {"Image", "Log"}) {
        QAccessibleInterface* spoken =
            QAccessible::queryAccessibleInterface(window_->findChild<QWidget*>(name));
        ASSERT_NE(spoken, nullptr) << name;
        EXPECT_FALSE(spoken->text(QAccessible::Name).isEmpty()) << name;
        EXPECT_FALSE(spoken->text(QAccessible::Description).isEmpty()) << name;
    }
}

TEST_F(KeyboardTest, ScreenReaderPressRunsAnEnabledCommandOnly) {
    QAccessibleInterface* flash = QAccessible::queryAccessibleInterface(Button("flashb"));
    ASSERT_NE(flash->actionInterface(), nullptr);
    EXPECT_TRUE(flash->actionInterface()->actionNames().isEmpty()) << "disabled at start";
    // Nothing clicks or types here; the used-up answer is the proof that the press action reached
    // the Load command.
    prompter_.OpenAnswers.push_back(std::nullopt);
    QAccessibleInterface* load = QAccessible::queryAccessibleInterface(Button("loadb"));
    load->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(prompter_.Spent());
}

TEST_F(KeyboardTest, FocusMarkAndDisabledTextStandOutOnBlack) {
    const QColor black(Qt::black);
    EXPECT_GE(Contrast(LabelButton::FocusColour(), black), 3.0);
    // With white at 1 and black at 0, this limit and the next hold the disabled colour's luminance
    // between 0.1 (0.15 / 0.05 = 3) and 0.3 (1.05 / 0.35 = 3).
    EXPECT_GE(Contrast(LabelButton::DisabledColour(), black), 3.0);
    // Disabled text is plainly darker than the white of an enabled command.
    EXPECT_GE(Contrast(LabelButton::DisabledColour(), QColor(Qt::white)), 3.0);
    // Ties the constant to a real button, which is drawn from the Disabled group while it is off.
    EXPECT_EQ(Button("flashb")->palette().color(QPalette::Disabled, QPalette::WindowText),
              LabelButton::DisabledColour());
}

}  // namespace
}  // namespace lumvault::testing
