// SPDX-License-Identifier: GPL-2.0-or-later
// What a new user meets first in the window: the container a Flash uses named after Load, Save
// that writes the format typed, no trace of where a secret file lay, the search offered with
// the likelier cause first, and a warning for a short password.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "app/qt_prompter.h"
#include "app/toolkit_history.h"
#include "app_fixture.h"

namespace lumvault::testing {
namespace {

const QString kPassword = QStringLiteral("pass phrase");

class FirstUseTest : public AppTest {
  protected:
    void LoadCover(const QString& name = QStringLiteral("cover.bmp")) {
        Load(WriteBmp(name, NoisePicture(120, 90)));
    }
    // Flash with the file, the password twice and the answer to the save question.
    void Hide(const QString& file, bool save, const QString& password = kPassword) {
        prompter_.OpenAnswers.push_back(file);
        prompter_.PasswordAnswers.push_back(password);
        prompter_.PasswordAnswers.push_back(password);
        prompter_.YesNoAnswers.push_back(save);
        window_->flashbClick();
    }
};

TEST_F(FirstUseTest, TheLogNamesTheContainerAFlashUses) {
    LoadCover();
    EXPECT_EQ(LogMessages().last(),
              QStringLiteral("Flash hides in the sealed container (found by the password alone; "
                             "Seed chooses the classic one)"));
    PutSetting("format", "classic");
    LoadCover();
    EXPECT_EQ(LogMessages().last(),
              QStringLiteral("Flash hides in the classic container (chosen in Seed)"));
}

// A settings file without the format key hides sealed: the picture shows no classic header.
TEST_F(FirstUseTest, FlashSealsByDefault) {
    LoadCover();
    Hide(WriteFile(QStringLiteral("notes.txt"), NoiseBytes(300)), false);
    ASSERT_TRUE(prompter_.Spent());
    EXPECT_TRUE(LogMessages().contains(QStringLiteral("Flashing notes.txt (sealed)")))
        << LogMessages().join(u'\n').toStdString();
}

// The type list comes from the table of formats with PNG first; a typed extension the program
// saves decides the format, else the chosen type does; the dialog opens beside the cover.
TEST_F(FirstUseTest, SaveWritesTheTypedFormatAndOpensBesideTheCover) {
    QDir(dir_.path()).mkdir(QStringLiteral("covers"));
    LoadCover(QStringLiteral("covers/holiday.bmp"));
    struct Case {
        const char* Typed;
        int SwitchTypeTo;
        const char* Written;
    };
    const Case cases[] = {
        {"typed.png", 0, "typed.png"},   {"typed.tiff", 0, "typed.tiff"},
        {"chosen.bmp", 1, "chosen.bmp"}, {"untyped", 0, "untyped.png"},
        {"lossy.jpg", 0, "lossy.png"},   {"listed", 3, "listed.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        prompter_.SaveAnswers.push_back(
            SaveAnswer{PathOf(QString::fromLatin1(c.Typed)), c.SwitchTypeTo});
        window_->savebClick();
        EXPECT_TRUE(QFileInfo::exists(PathOf(QString::fromLatin1(c.Written))));
    }
    const auto saves = prompter_.Of(QStringLiteral("save"));
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves[0].Folder, PathOf(QStringLiteral("covers")));
    ASSERT_GE(saves[0].Filters.size(), 4);
    EXPECT_EQ(saves[0].Filters[0].Shown, QStringLiteral("PNG picture (*.png)"));
    EXPECT_EQ(saves[0].Filters[1].Shown, QStringLiteral("BMP picture (*.bmp)"));
    EXPECT_EQ(saves[0].Filters[2].Shown, QStringLiteral("TIFF picture (*.tif *.tiff)"));
}

// Only pictures' folders are remembered; the folder a secret file came from or went to is not
// written anywhere.
TEST_F(FirstUseTest, TheFolderOfAHiddenOrRestoredFileIsNotRemembered) {
    QDir(dir_.path()).mkdir(QStringLiteral("private"));
    LoadCover();
    const QString secret = WriteFile(QStringLiteral("private/notes.txt"), NoiseBytes(300));
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("hidden.png")), 0});
    Hide(secret, true);
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("private/restored.txt")), 0});
    prompter_.PasswordAnswers.push_back(kPassword);
    window_->catchbClick();
    ASSERT_EQ(ReadFile(PathOf(QStringLiteral("private/restored.txt"))), ReadFile(secret));
    for (const QString& line : SettingsLines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("private"))) << line.toStdString();
    }
}

TEST_F(FirstUseTest, TheSearchQuestionSaysFirstThatThePasswordMayBeWrong) {
    PutSetting("format", "classic");
    LoadCover();
    Hide(WriteFile(QStringLiteral("notes.txt"), NoiseBytes(300)), false);
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("back.txt")), 0});
    prompter_.PasswordAnswers.push_back(QStringLiteral("not the password"));
    prompter_.YesNoAnswers.push_back(false);
    window_->catchbClick();
    const auto questions = prompter_.Of(QStringLiteral("yesno"));
    ASSERT_FALSE(questions.empty());
    EXPECT_TRUE(questions.back().Text.startsWith(
        QStringLiteral("No file opens with this password under the current settings: the "
                       "password may be wrong.")))
        << questions.back().Text.toStdString();
    EXPECT_TRUE(questions.back().Text.endsWith(
        QStringLiteral("Search the other settings? This can take a while for a large file.")));
}

TEST_F(FirstUseTest, AShortPasswordIsTakenWithAWarningInTheLog) {
    LoadCover();
    Hide(WriteFile(QStringLiteral("notes.txt"), NoiseBytes(300)), false, QStringLiteral("abc"));
    EXPECT_TRUE(LogMessages().filter(QStringLiteral("Warning: This password has only 3")).size() ==
                1)
        << LogMessages().join(u'\n').toStdString();
    prompter_.UnsavedAnswers.push_back(SaveChoice::Discard);
    Hide(WriteFile(QStringLiteral("more.txt"), NoiseBytes(300)), false);
    EXPECT_EQ(LogMessages().filter(QStringLiteral("Warning:")).size(), 1);
}

// The save dialog confirmed replacing the name, but a device behind it or a read-only file is
// still not replaced.
TEST_F(FirstUseTest, SaveAndCatchRefuseOutputsThatAreNoWritableRegularFile) {
    LoadCover();
    QFile::link(QStringLiteral("/dev/null"), PathOf(QStringLiteral("device.png")));
    const QString readOnly = WriteFile(QStringLiteral("kept.png"), QByteArray("kept"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    for (const QString& name : {PathOf(QStringLiteral("device.png")), readOnly}) {
        SCOPED_TRACE(name.toStdString());
        prompter_.SaveAnswers.push_back(SaveAnswer{name, 0});
        window_->savebClick();
        const auto messages = prompter_.Of(QStringLiteral("message"));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().Message, MessageKind::Error);
    }
    EXPECT_EQ(ReadFile(readOnly), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists());

    // A sealed file's name is known only once the password opened it; then the target chosen
    // is checked before anything is written.
    Hide(WriteFile(QStringLiteral("notes.txt"), NoiseBytes(300)), false);
    prompter_.PasswordAnswers.push_back(kPassword);
    prompter_.SaveAnswers.push_back(SaveAnswer{readOnly, 0});
    window_->catchbClick();
    EXPECT_EQ(prompter_.Of(QStringLiteral("message")).back().Message, MessageKind::Error);
    EXPECT_EQ(ReadFile(readOnly), QByteArray("kept"));
}

// A picture that takes long to load (a metafile that draws for seconds) can be cancelled: the
// window keeps what it had, and the loader left behind finishes on its own.
TEST_F(FirstUseTest, LoadingCanBeCancelled) {
    window_->show();
    LoadCover();
    const QImage before = window_->State().WorkBitmap;
    std::atomic<bool> release{false};
    window_->SetPictureLoader([&](const std::string&, const LoadOptions&) {
        for (int i = 0; i < 1000 && !release; ++i) QThread::msleep(10);
        CoverPicture cover;
        cover.Bitmap = NoisePicture(10, 10);
        return cover;
    });
    bool cancelled = false;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        auto* bar = window_->findChild<QProgressDialog*>(QStringLiteral("progress"));
        if (!bar || !bar->isVisible()) return;
        for (QPushButton* button : bar->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Cancel")) {
                cancelled = true;
                button->click();
            }
        }
    });
    presser.start(50);
    Load(PathOf(QStringLiteral("slow.wmf")));
    presser.stop();
    release = true;
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(LogMessages().last(), QStringLiteral("Loading cancelled."));
    EXPECT_EQ(window_->State().WorkBitmap, before);
    window_.reset();  // waits for the loader, which reads `release`
}

// Presses Cancel on the progress bar as soon as it shows, while it lives.
class CancelPresser {
  public:
    explicit CancelPresser(QWidget& window) {
        QObject::connect(&timer_, &QTimer::timeout, [this, &window] {
            auto* bar = window.findChild<QProgressDialog*>(QStringLiteral("progress"));
            if (!bar || !bar->isVisible()) return;
            for (QPushButton* button : bar->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Cancel")) {
                    pressed_ = true;
                    button->click();
                }
            }
        });
        timer_.start(50);
    }
    bool Pressed() const { return pressed_; }

  private:
    QTimer timer_;
    bool pressed_ = false;
};

// The sealed container's key derivation takes a second or so: Cancel during a sealed Flash puts
// the picture back as it was, and during a sealed Catch writes nothing.
TEST_F(FirstUseTest, CancelDuringASealedHideOrRevealLeavesNothing) {
    window_->show();
    Load(WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(2000, 1500)));
    const QImage cover = window_->State().WorkBitmap.copy();
    {
        const CancelPresser presser(*window_);
        prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("notes.txt"), NoiseBytes(400000)));
        prompter_.PasswordAnswers.push_back(kPassword);
        prompter_.PasswordAnswers.push_back(kPassword);
        window_->flashbClick();
        EXPECT_TRUE(presser.Pressed());
    }
    EXPECT_EQ(LogMessages().last(), QStringLiteral("Stopped: the picture is as it was."));
    EXPECT_EQ(window_->State().WorkBitmap, cover);
    EXPECT_FALSE(window_->State().Unsaved);

    Hide(WriteFile(QStringLiteral("notes.txt"), NoiseBytes(400000)), false);
    ASSERT_TRUE(window_->State().Unsaved);
    {
        const CancelPresser presser(*window_);
        prompter_.PasswordAnswers.push_back(kPassword);
        window_->catchbClick();
        EXPECT_TRUE(presser.Pressed());
    }
    EXPECT_EQ(LogMessages().last(), QStringLiteral("Stopped: nothing was restored."));
    EXPECT_TRUE(prompter_.Of(QStringLiteral("save")).empty()) << "no place was asked for";
    EXPECT_TRUE(prompter_.Spent());
}

// Qt's file dialogs write their history into the user's configuration; the program sends it to
// a folder of its own that goes when it ends.
TEST(ToolkitHistory, QtsOwnSettingsStayOutOfTheUsersConfiguration) {
    const QString before = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    KeepToolkitHistoryPrivate();
    const QString after = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.startsWith(QDir::tempPath())) << after.toStdString();
}

}  // namespace
}  // namespace lumvault::testing
