// SPDX-License-Identifier: GPL-2.0-or-later
// The real prompts: Qt's dialogs set up as the commands ask, answered from a timer.
#include "app/qt_prompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace lumvault {
namespace {

// Runs answer on the modal dialog that the prompt opens.
template <class Dialog>
void AnswerNextDialog(std::function<void(Dialog&)> answer, bool* seen) {
    // A zero-delay timer waits for the next run of the event loop. The prompt call blocks in the
    // dialog's own loop, so the timer fires there, with the dialog already on screen. Set the
    // answer up before calling the prompter; afterwards would be too late. The pointer seen must
    // stay valid until then.
    QTimer::singleShot(0, [answer, seen] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // No modal widget, or one of another type, gives null here. The assertion leaves just this
        // lambda, so the answer does not run and seen keeps the value it had.
        ASSERT_NE(dialog, nullptr);
        *seen = true;
        answer(*dialog);
    });
}

// Covers both ways out of the box: accepting returns the text as edited, rejecting returns
// nullopt.
TEST(QtPrompterTest, PasswordBoxIsMaskedAndPrefilled) {
    QtPrompter prompter;
    bool seen = false;
    AnswerNextDialog<QInputDialog>(
        [](QInputDialog& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Input password"));
            EXPECT_EQ(box.labelText(), QStringLiteral("password: "));
            EXPECT_EQ(box.textValue(), QStringLiteral("1234567890"));
            EXPECT_EQ(box.textEchoMode(), QLineEdit::Password);
            // The typed text differs from the preset, so a prompter that handed back its preset
            // would fail below.
            box.setTextValue(QStringLiteral("typed"));
            box.accept();
        },
        &seen);
    EXPECT_EQ(prompter.Password(QStringLiteral("Input password"), QStringLiteral("password: "),
                                QStringLiteral("1234567890")),
              QStringLiteral("typed"));
    // Shows that the lambda ran; without it the checks inside could be skipped unnoticed.
    EXPECT_TRUE(seen);

    AnswerNextDialog<QInputDialog>([](QInputDialog& box) { box.reject(); }, &seen);
    EXPECT_EQ(prompter.Password(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")),
              std::nullopt);
}

// The window manager cuts a title that does not fit ("Repea...sword"): the box is wide enough
// for its title and label with room to spare.
TEST(QtPrompterTest, PasswordBoxesAreWideEnoughForTheirTitles) {
    QtPrompter prompter;
    // The lambda captures title by reference. That holds because Password blocks until the box is
    // answered, within the same pass of the loop.
    for (const QString& title :
         {QStringLiteral("Input password"), QStringLiteral("Repeat the password")}) {
        bool seen = false;
        AnswerNextDialog<QInputDialog>(
            [&](QInputDialog& box) {
                // Both lower bounds must hold, so the larger one decides. A title 250 pixels wide
                // needs a box of 410, while one of 150 pixels would need 310 and still has to
                // reach 360.
                EXPECT_GE(box.width(), 360);
                EXPECT_GE(box.width(), box.fontMetrics().horizontalAdvance(title) + 160);
                box.reject();
            },
            &seen);
        prompter.Password(title, QStringLiteral("password: "), QString());
        EXPECT_TRUE(seen);
    }
}

TEST(QtPrompterTest, MessagesShowTheirIconCaptionAndLines) {
    QtPrompter prompter;
    // Pairs a message kind with the icon Qt should show for it; Plain gets none.
    struct Case {
        MessageKind Kind;
        QMessageBox::Icon Icon;
    };
    for (const Case& test : {Case{MessageKind::Plain, QMessageBox::NoIcon},
                             Case{MessageKind::Information, QMessageBox::Information},
                             Case{MessageKind::Error, QMessageBox::Critical}}) {
        bool seen = false;
        AnswerNextDialog<QMessageBox>(
            [&](QMessageBox& box) {
                EXPECT_EQ(box.icon(), test.Icon);
                EXPECT_EQ(box.windowTitle(), QStringLiteral("Caption"));
                // The message goes in with a CRLF line end and must reach the box with a bare line
                // feed, as "first\nsecond".
                EXPECT_EQ(box.text(), QStringLiteral("first\nsecond"));
                EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
                box.accept();
            },
            &seen);
        prompter.Message(test.Kind, QStringLiteral("Caption"), QStringLiteral("first\r\nsecond"));
        EXPECT_TRUE(seen);
    }
}

TEST(QtPrompterTest, YesNoHasBothButtonsAndNoIcon) {
    QtPrompter prompter;
    bool seen = false;
    AnswerNextDialog<QMessageBox>(
        [](QMessageBox& box) {
            EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
            // The answer goes through a click on the button itself, so the step from the pressed
            // button to the returned bool is tested too.
            box.button(QMessageBox::Yes)->click();
        },
        &seen);
    EXPECT_TRUE(prompter.YesNo(QStringLiteral("Q"), QStringLiteral("Sure?")));
    AnswerNextDialog<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); },
                                  &seen);
    EXPECT_FALSE(prompter.YesNo(QStringLiteral("Q"), QStringLiteral("Sure?")));
}

TEST(QtPrompterTest, SaveDialogReportsTypeChangesAndNeverAsksToOverwrite) {
    QTemporaryDir dir;
    QtPrompter prompter;
    std::vector<int> switches;
    SaveRequest request;
    request.Title = QStringLiteral("Choose name for picture");
    request.Filters = {FileFilter{QStringLiteral("*.bmp"), {QStringLiteral("*.bmp")}},
                       FileFilter{QStringLiteral("*.tiff"), {QStringLiteral("*.tiff")}},
                       FileFilter{QStringLiteral("*.tif"), {QStringLiteral("*.tif")}}};
    // Counted from 1: entry 2 is "*.tiff", which the check of the selected name filter relies on.
    request.FilterIndex = 2;
    request.FileName = dir.filePath(QStringLiteral("pic"));
    // Collects each reported type index in order, so extra reports show up as well as missing
    // ones.
    request.OnTypeChange = [&](int index) { switches.push_back(index); };
    bool seen = false;
    AnswerNextDialog<QFileDialog>(
        [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose name for picture"));
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
            EXPECT_EQ(dialog.nameFilters().size(), 3);
            EXPECT_TRUE(dialog.selectedNameFilter().startsWith(QStringLiteral("*.tiff")));
            // Found by the object name it has in Qt's own widget-based dialog, so this step
            // depends on that dialog being used and not a native one.
            auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            // Setting the index from code does not emit the activated signals, hence the two emits
            // by hand that follow. Index 2 counts from 0 here, so it is the third entry, "*.tif".
            types->setCurrentIndex(2);
            // What a user's pick of the entry emits.
            emit types->activated(2);
            emit types->textActivated(types->itemText(2));
            // accept() is protected in QFileDialog and public in QDialog, so the cast is what lets
            // the test call it. The call is virtual and still ends in QFileDialog::accept.
            static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept checks the name
        },
        &seen);
    const std::optional<QString> chosen = prompter.SaveFile(request);
    EXPECT_TRUE(seen);
    ASSERT_TRUE(chosen.has_value());
    // Either form passes: the bare name "pic", or the name with an extension added, such as
    // "pic.tif".
    EXPECT_TRUE(chosen->endsWith(QStringLiteral("pic")) ||
                chosen->contains(QStringLiteral("pic.")));
    // The list holds one element, the value 3: combo index 2 turned into the request's count from
    // 1. Two signals were emitted but one report is expected, and the starting entry 2 must not be
    // reported.
    EXPECT_EQ(switches, std::vector<int>{3});
}

TEST(QtPrompterTest, OpenDialogWantsAnExistingFileAndCancels) {
    QtPrompter prompter;
    QTemporaryDir dir;
    bool seen = false;
    AnswerNextDialog<QFileDialog>(
        [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose the file to hide"));
            // Compared as canonical paths, because the temporary folder may be reached through a
            // symbolic link and then has two spellings.
            EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(dir.path()).canonicalPath())
                << "starts in the folder asked for";
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
            // Hidden files must be listed, so that they can be chosen too.
            EXPECT_TRUE(dialog.filter() & QDir::Hidden);
            // The filter's name comes first and its patterns follow in brackets: "*.*" with the
            // pattern "*" becomes "*.* (*)".
            EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("*.* (*)")});
            dialog.reject();
        },
        &seen);
    // Filling the request after the answer is queued is fine, since the timer cannot fire before
    // OpenFile starts the dialog's loop.
    OpenRequest request;
    request.Title = QStringLiteral("Choose the file to hide");
    request.Filters = {FileFilter{QStringLiteral("*.*"), {QStringLiteral("*")}}};
    request.Folder = dir.path();
    EXPECT_EQ(prompter.OpenFile(request), std::nullopt);
    EXPECT_TRUE(seen);
}

TEST(QtPrompterTest, UnsavedWorkBoxOffersSaveDiscardAndCancel) {
    QtPrompter prompter;
    struct Case {
        QMessageBox::StandardButton Pressed;
        SaveChoice Expected;
    };
    for (const Case& test : {Case{QMessageBox::Save, SaveChoice::Save},
                             Case{QMessageBox::Discard, SaveChoice::Discard},
                             Case{QMessageBox::Cancel, SaveChoice::Cancel}}) {
        bool seen = false;
        AnswerNextDialog<QMessageBox>(
            [&](QMessageBox& box) {
                EXPECT_EQ(box.windowTitle(), QStringLiteral("Lumvault"));
                EXPECT_EQ(box.standardButtons(),
                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
                // Escape must count as Cancel, so dismissing the box neither saves nor discards
                // the work.
                EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Cancel));
                box.button(test.Pressed)->click();
            },
            &seen);
        EXPECT_EQ(prompter.SaveDiscardCancel(QStringLiteral("Lumvault"), QStringLiteral("text")),
                  test.Expected);
        EXPECT_TRUE(seen);
    }
}

}  // namespace
}  // namespace lumvault
