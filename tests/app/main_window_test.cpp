// SPDX-License-Identifier: GPL-2.0-or-later
// The main window: its default state, loading, logging, enabling, settings at start and end,
// drops.
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>
#include <filesystem>

#include "app/log_view.h"
#include "app/logging_prompter.h"
#include "app/picture_view.h"
#include "app/start_arguments.h"
#include "app_fixture.h"
#include "container/bit_carrier.h"

namespace lumvault::testing {
namespace {

using MainWindowTest = AppTest;

// Drags urls over the window and drops them there, as a file manager does, and lets the window
// handle the drop; true when it took the drag.
bool DropOn(QWidget& window, const QList<QUrl>& urls) {
    // Both events keep only a pointer to this data, so it has to outlive them.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();  // taken only if the window accepts it
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent whether or not the drag was taken, so a caller that expects acceptance must
    // check the returned value.
    QCoreApplication::sendEvent(&window, &drop);
    QCoreApplication::processEvents();
    return enter.isAccepted();
}

// What the window must show for one button. Place gives the exact position and height but only the
// least width. Name is the object name, which need not resemble the caption: Label1 reads Seed.
struct ButtonCase {
    const char* Name;
    const char* Caption;
    QRect Place;
    bool EnabledAtStart;
};

// Other tests loop over this table to check that all six commands are enabled or disabled
// together, so a new button belongs here too.
const ButtonCase kButtons[] = {
    {"flashb", "Flash", QRect(480, 8, 46, 24), false},
    {"catchb", "Catch", QRect(480, 40, 48, 24), false},
    {"saveb", "Save", QRect(480, 72, 42, 24), false},
    {"loadb", "Load", QRect(480, 104, 42, 24), true},
    {"Label1", "Seed", QRect(480, 134, 45, 24), true},
    {"aboutb", "Info", QRect(480, 164, 30, 24), true},
};

TEST_F(MainWindowTest, StartsAsTheEmptyBlackWindow) {
    EXPECT_EQ(window_->size(), QSize(538, 479));
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Lumvault"));
    EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window_->palette().color(QPalette::Window), QColor(Qt::black));
    for (const ButtonCase& expected : kButtons) {
        LabelButton* button = Button(expected.Name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(expected.Caption)) << expected.Name;
        // The width may grow to fit a wider substitute font, never shrink.
        EXPECT_EQ(button->pos(), expected.Place.topLeft()) << expected.Name;
        EXPECT_EQ(button->height(), expected.Place.height()) << expected.Name;
        EXPECT_GE(button->width(), expected.Place.width()) << expected.Name;
        // A button that has grown for a wider font must still end inside the 538-pixel window.
        EXPECT_LE(button->geometry().right(), window_->width()) << expected.Name;
        EXPECT_EQ(button->isEnabled(), expected.EnabledAtStart) << expected.Name;
        // Names the Active group because three of these buttons are disabled now and would answer
        // with their Disabled colour.
        EXPECT_EQ(button->palette().color(QPalette::Active, QPalette::WindowText),
                  QColor(Qt::white));
    }
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_TRUE(window_->State().WorkBitmap.isNull());
}

TEST_F(MainWindowTest, ViewShowsTheStartPictureCentred) {
    auto* view = window_->findChild<PictureView*>(QStringLiteral("Image"));
    ASSERT_NE(view, nullptr);
    const QImage& start = view->Picture();
    ASSERT_EQ(start.size(), QSize(450, 340));
    EXPECT_EQ(start.pixelColor(0, 0), QColor(Qt::black));
    // Counts pixels that are clearly red and leaves out dark or mixed ones, such as those at the
    // edges of letters. More than 500 of the 153000 are enough to show lettering without fixing
    // its font or shape.
    int red = 0;
    for (int y = 0; y < start.height(); ++y) {
        for (int x = 0; x < start.width(); ++x) {
            const QColor colour = start.pixelColor(x, y);
            if (colour.red() > 128 && colour.green() < 64 && colour.blue() < 64) ++red;
        }
    }
    EXPECT_GT(red, 500) << "the product name in red lettering";
    // Scaled to the panel with its aspect ratio kept, centred.
    const QRect target = view->TargetRect();
    EXPECT_NEAR(double(target.width()) / target.height(), 450.0 / 340.0, 0.01);
    // Touching the view in one direction means that the picture is as large as its shape allows.
    EXPECT_TRUE(target.width() == view->width() || target.height() == view->height());
    EXPECT_NEAR(target.center().x(), view->rect().center().x(), 1);
    EXPECT_NEAR(target.center().y(), view->rect().center().y(), 1);
}

TEST_F(MainWindowTest, LogAndPanelsStandWhereTheyBelong) {
    auto* log = window_->findChild<LogView*>(QStringLiteral("Log"));
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isReadOnly());
    // Widget geometry counts from the parent, which is why the log and Panel2 can both start at 8,
    // 8.
    EXPECT_EQ(log->geometry(), QRect(8, 8, 433, 89));
    EXPECT_EQ(log->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(log->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(window_->findChild<QWidget*>(QStringLiteral("Panel1"))->geometry(),
              QRect(8, 368, 457, 105));
    EXPECT_EQ(window_->findChild<QWidget*>(QStringLiteral("Panel2"))->geometry(),
              QRect(8, 8, 457, 353));
}

TEST_F(MainWindowTest, EveryLogEntryIsADateLineAndAMessageLine) {
    window_->_Log(QStringLiteral("first"));
    window_->_Log(QStringLiteral("second"));
    const QStringList lines = LogLines();
    // Two entries make four lines, with the date lines at even and the messages at odd indexes.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("first"));
    EXPECT_EQ(lines[3], QStringLiteral("second"));
    for (const int at : {0, 2}) {
        EXPECT_TRUE(lines[at].contains(QStringLiteral(" / "))) << lines[at].toStdString();
        EXPECT_EQ(lines[at].section(QStringLiteral(" / "), 0, 0),
                  DateTimeLine(QDateTime::currentDateTime()).section(QStringLiteral(" / "), 0, 0));
    }
}

TEST_F(MainWindowTest, HoverTurnsAButtonYellowAndBackWhite) {
    LabelButton* load = Button("loadb");
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(load, &enter);
    EXPECT_EQ(load->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::yellow));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(load, &leave);
    EXPECT_EQ(load->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
}

TEST_F(MainWindowTest, ClickOnALabelRunsItsCommand) {
    prompter_.OpenAnswers.push_back(std::nullopt);
    LabelButton* load = Button("loadb");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A click needs both halves at a point inside the label; the release reports no button still
    // held.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(load, &press);
    QCoreApplication::sendEvent(load, &release);
    EXPECT_EQ(prompter_.Of(QStringLiteral("open")).size(), 1u);
}

TEST_F(MainWindowTest, LoadDialogListsEveryLoadableKind) {
    prompter_.OpenAnswers.push_back(std::nullopt);
    window_->loadbClick();
    const auto opens = prompter_.Of(QStringLiteral("open"));
    ASSERT_EQ(opens.size(), 1u);
    ASSERT_EQ(opens[0].Filters.size(), 1);
    const QStringList expected = {"*.bmp", "*.jpg",  "*.jpeg", "*.tif", "*.tiff",
                                  "*.png", "*.webp", "*.wmf",  "*.emf"};
    EXPECT_EQ(opens[0].Filters[0].Patterns, expected);
    EXPECT_EQ(opens[0].Filters[0].Shown, expected.join(u';'));
}

TEST_F(MainWindowTest, CancellingTheFirstLoadKeepsTheCommandsDisabled) {
    prompter_.OpenAnswers.push_back(std::nullopt);
    window_->loadbClick();
    EXPECT_FALSE(Button("flashb")->isEnabled());
    EXPECT_FALSE(Button("catchb")->isEnabled());
    EXPECT_FALSE(Button("saveb")->isEnabled());
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(MainWindowTest, LoadShowsThePictureLogsItAndEnablesEverything) {
    const QString path = WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(640, 480));
    Load(path);
    // The first size is 640 * 480 = 307200 bytes, one for each pixel, less 24: 307176, or 299.98
    // KB of 1024 bytes. The last message depends on the sealed container being the default.
    EXPECT_EQ(LogMessages(),
              QStringList({QStringLiteral("Loaded from ") + path,
                           QStringLiteral("Max hidden data size = 307176 (299.98 KB, 0.29 MB), "
                                          "sealed 28444 (27.78 KB, 0.03 MB) at a safe rate, "
                                          "at most 57224 (55.88 KB, 0.05 MB)"),
                           QStringLiteral("Flash hides in the sealed container (found by the "
                                          "password alone; Seed chooses the classic one)")}));
    EXPECT_EQ(window_->State().WorkBitmap.size(), QSize(640, 480));
    // The source is a BMP, but the working copy is held as three bytes per pixel, and the view
    // must show exactly that copy.
    EXPECT_EQ(window_->State().WorkBitmap.format(), QImage::Format_RGB888);
    EXPECT_EQ(window_->State().HideCapacity(), 307176);
    EXPECT_EQ(window_->findChild<PictureView*>(QStringLiteral("Image"))->Picture(),
              window_->State().WorkBitmap);
    for (const ButtonCase& button : kButtons) EXPECT_TRUE(Button(button.Name)->isEnabled());
    // A later load that is cancelled leaves everything enabled.
    prompter_.OpenAnswers.push_back(std::nullopt);
    window_->loadbClick();
    for (const ButtonCase& button : kButtons) EXPECT_TRUE(Button(button.Name)->isEnabled());
}

TEST_F(MainWindowTest, LoadDialogStartsWithTheNameItLastGave) {
    const QString path = WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(8, 8));
    Load(path);
    prompter_.OpenAnswers.push_back(std::nullopt);
    window_->loadbClick();
    const auto opens = prompter_.Of(QStringLiteral("open"));
    ASSERT_EQ(opens.size(), 2u);
    // Text is the name a dialog opens with: empty for the first, the path just loaded for the
    // second.
    EXPECT_EQ(opens[0].Text, QString());
    EXPECT_EQ(opens[1].Text, path);
}

TEST_F(MainWindowTest, TinyPictureGivesANegativeCapacity) {
    Load(WriteBmp(QStringLiteral("tiny.bmp"), NoisePicture(4, 4)));
    // 4 * 4 - 24 = -8, logged as it is and not raised to 0, while the sealed sizes stop at 0.
    // Rounding leaves the minus sign even on -0.00 MB.
    EXPECT_EQ(LogMessages().value(1),
              QStringLiteral("Max hidden data size = -8 (-0.01 KB, -0.00 MB), "
                             "sealed 0 (0.00 KB, 0.00 MB) at a safe rate, at most 0 (0.00 KB, "
                             "0.00 MB)"));
}

TEST_F(MainWindowTest, FailedLoadChangesNothingAndShowsTheError) {
    const QString good = WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(20, 10));
    // Starts with the letters of a BMP header and then breaks off, so the fault has to be found in
    // the contents and not in the name.
    const QString bad = WriteFile(QStringLiteral("broken.bmp"), QByteArray("BM not a bitmap"));
    // Before any picture: the commands stay disabled.
    Load(bad);
    EXPECT_FALSE(Button("flashb")->isEnabled());
    ASSERT_EQ(prompter_.Of(QStringLiteral("message")).size(), 1u);
    EXPECT_EQ(prompter_.Of(QStringLiteral("message"))[0].Message, MessageKind::Error);
    EXPECT_TRUE(
        prompter_.Of(QStringLiteral("message"))[0].Text.contains(QStringLiteral("broken.bmp")));
    // After one: the picture, the log and the enabling stay.
    Load(good);
    // Keeps the state from before the failed load. A QImage shares its pixels until one side
    // changes them, so later work on the window's bitmap cannot alter this copy.
    const QImage before = window_->State().WorkBitmap;
    const QStringList log = LogLines();
    Load(bad);
    EXPECT_EQ(window_->State().WorkBitmap, before);
    // The log gains only the error, as every error box is also logged.
    EXPECT_EQ(LogLines().mid(0, log.size()), log);
    EXPECT_EQ(LogMessages().back(),
              ErrorLogLine(QStringLiteral("Lumvault"), prompter_.Prompts.back().Text));
    // One error adds exactly one entry: its date line and its message.
    EXPECT_EQ(LogLines().size(), log.size() + 2);
    EXPECT_TRUE(Button("flashb")->isEnabled());
}

TEST_F(MainWindowTest, DroppedPictureLoadsAsLoadWould) {
    const QString path = WriteBmp(QStringLiteral("dropped.bmp"), NoisePicture(30, 20));
    EXPECT_TRUE(DropOn(*window_, {QUrl::fromLocalFile(path)}));
    EXPECT_EQ(window_->State().WorkBitmap.size(), QSize(30, 20));
    EXPECT_EQ(LogMessages().value(0), QStringLiteral("Loaded from ") + path);
    EXPECT_TRUE(Button("flashb")->isEnabled());
    EXPECT_TRUE(prompter_.Prompts.empty());
}

struct RefusedDrop {
    const char* Label;
    QStringList Names;  // made in the temporary folder; a name ending in "/" is a folder
    const char* Says;
};

TEST_F(MainWindowTest, DropOfAFolderOrAnUnknownKindSaysSoAndChangesNothing) {
    // The folder carries a bitmap's extension, so looking at the extension alone would not be
    // enough to refuse it.
    const RefusedDrop cases[] = {
        {"folder", {"pictures.bmp/"}, "is a folder"},
        {"text file", {"notes.txt"}, "is not a kind of picture"},
        {"no extension", {"README"}, "is not a kind of picture"},
        {"two pictures", {"a.bmp", "b.bmp"}, "one picture at a time"},
    };
    Load(WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(16, 16)));
    for (const RefusedDrop& test : cases) {
        QList<QUrl> urls;
        for (const QString& name : test.Names) {
            if (name.endsWith(u'/')) {
                QDir(dir_.path()).mkdir(name.chopped(1));
                urls << QUrl::fromLocalFile(PathOf(name.chopped(1)));
            } else {
                urls << QUrl::fromLocalFile(name.endsWith(QStringLiteral(".bmp"))
                                                ? WriteBmp(name, NoisePicture(4, 4))
                                                : WriteFile(name, "hello"));
            }
        }
        const QImage before = window_->State().WorkBitmap;
        // Load and the case before left prompts in the record; without this the count of one below
        // would fail.
        prompter_.Prompts.clear();
        EXPECT_TRUE(DropOn(*window_, urls)) << test.Label << ": taken, to be answered";
        ASSERT_EQ(prompter_.Prompts.size(), 1u) << test.Label;
        EXPECT_EQ(prompter_.Prompts[0].Message, MessageKind::Error) << test.Label;
        EXPECT_TRUE(prompter_.Prompts[0].Text.contains(QString::fromLatin1(test.Says)))
            << test.Label << ": " << prompter_.Prompts[0].Text.toStdString();
        EXPECT_EQ(window_->State().WorkBitmap, before) << test.Label;
    }
}

TEST_F(MainWindowTest, DragOfSomethingOtherThanLocalFilesIsRefused) {
    QMimeData data;
    // Plain text carries no URLs, so the refusal comes with the drag already; local files of a
    // wrong kind are taken and answered by a message instead.
    data.setText(QStringLiteral("just text"));
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(window_.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(MainWindowTest, EveryErrorBoxIsAlsoInTheLog) {
    PutSetting("format", "classic");
    Load(WriteFile(QStringLiteral("broken.bmp"), QByteArray("BM not a bitmap")));
    Load(WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(10, 10)));
    // These 100 bytes do not fit the 76 that a 10 by 10 picture holds (100 - 24), which brings the
    // second error after the one for the broken file.
    prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("big.bin"), QByteArray(100, 'x')));
    window_->flashbClick();
    const auto errors = prompter_.Of(QStringLiteral("message"));
    ASSERT_EQ(errors.size(), 2u);
    const QStringList lines = LogLines();
    for (const Prompt& error : errors) {
        const qsizetype at = LogMessages().indexOf(ErrorLogLine(error.Caption, error.Text));
        EXPECT_GE(at, 0) << error.Text.toStdString();
        // Each with its own date-and-time line before it.
        EXPECT_TRUE(lines.value(2 * at).contains(QStringLiteral(" / ")));
    }
    EXPECT_EQ(ErrorLogLine(QStringLiteral("File is too big"), errors[1].Text),
              QStringLiteral("File is too big: There is not enough space in image data to write "
                             "such file File is 124, but i can write 76"));
}

TEST_F(MainWindowTest, WaitIsShownWholeWhileWorkRunsAndNotWhileTheUserTypes) {
    Load(WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(64, 64)));
    const QString file = WriteFile(QStringLiteral("a.txt"), "abc");
    LabelButton* flash = Button("flashb");
    const int width = flash->width();
    {
        // The object holds the caption for its lifetime: its constructor puts up the text, and
        // leaving the block brings back both caption and width.
        const WaitCaption wait(flash);
        EXPECT_EQ(flash->text(), QStringLiteral("Wait..."));
        EXPECT_GE(flash->width(), flash->sizeHint().width()) << "not clipped";
        EXPECT_LE(flash->geometry().right(), window_->width());
    }
    EXPECT_EQ(flash->text(), QStringLiteral("Flash"));
    EXPECT_EQ(flash->width(), width);
    // No prompt, of hide or of reveal, sees "Wait...".
    prompter_.OnPrompt = [&](const Prompt& prompt) {
        EXPECT_EQ(flash->text(), QStringLiteral("Flash")) << prompt.Caption.toStdString();
        EXPECT_EQ(Button("catchb")->text(), QStringLiteral("Catch"))
            << prompt.Caption.toStdString();
    };
    prompter_.OpenAnswers.push_back(file);
    prompter_.PasswordAnswers.push_back(QStringLiteral("pw"));
    prompter_.PasswordAnswers.push_back(QStringLiteral("pw"));
    // Not saving leaves the hidden file only in the window's bitmap, from which Catch below takes
    // it.
    prompter_.YesNoAnswers.push_back(false);
    window_->flashbClick();
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("back.txt")), 0});
    prompter_.PasswordAnswers.push_back(QStringLiteral("pw"));
    window_->catchbClick();
    EXPECT_TRUE(prompter_.Spent());
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("back.txt"))), QByteArray("abc"));
}

TEST_F(MainWindowTest, CatchSaysInTheLogWhereTheFileWent) {
    Load(WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(64, 64)));
    prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("a.txt"), "abc"));
    prompter_.PasswordAnswers.push_back(QStringLiteral("pw"));
    prompter_.PasswordAnswers.push_back(QStringLiteral("pw"));
    prompter_.YesNoAnswers.push_back(false);
    window_->flashbClick();
    // The path takes a detour through out, which has to exist to be walked through; the log must
    // name the target as absoluteFilePath gives it.
    const QString target = PathOf(QStringLiteral("out/../back.txt"));
    QDir(dir_.path()).mkdir(QStringLiteral("out"));
    prompter_.SaveAnswers.push_back(SaveAnswer{target, 0});
    prompter_.PasswordAnswers.push_back(QStringLiteral("pw"));
    window_->catchbClick();
    EXPECT_EQ(LogMessages().back(),
              QStringLiteral("Restored to ") + QFileInfo(target).absoluteFilePath());
}

TEST_F(MainWindowTest, FileDialogsSayWhatTheyAreForAndStartWhereTheUserLastWas) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Pictures counts only if the folder is there; on a machine without it the home folder is
    // expected.
    const QString first = QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    QDir(dir_.path()).mkdir(QStringLiteral("covers"));
    const QString cover = WriteBmp(QStringLiteral("covers/cover.bmp"), NoisePicture(32, 32));

    Load(cover);
    // Both dialogs are cancelled, so the folder they start in can only come from the cover that
    // was loaded.
    prompter_.OpenAnswers.push_back(std::nullopt);
    window_->flashbClick();
    prompter_.SaveAnswers.push_back(SaveAnswer{std::nullopt, 0});
    window_->savebClick();
    const auto opens = prompter_.Of(QStringLiteral("open"));
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].Caption, QStringLiteral("Load a picture"));
    EXPECT_EQ(opens[0].Folder, first) << "the first dialog: Pictures, or home";
    EXPECT_EQ(opens[1].Caption, QStringLiteral("Choose the file to hide"));
    EXPECT_EQ(opens[1].Folder, PathOf(QStringLiteral("covers")));
    EXPECT_EQ(prompter_.Of(QStringLiteral("save")).at(0).Folder, PathOf(QStringLiteral("covers")));
    // The folder is a setting, so the next start begins there too.
    EXPECT_TRUE(
        SettingsLines().contains(QStringLiteral("folder=") + PathOf(QStringLiteral("covers"))));
    // The new window is built before the assignment destroys the old one, so the folder must
    // already be in the settings file and not wait for the old window to end.
    window_ = MakeWindow();
    prompter_.OpenAnswers.push_back(std::nullopt);
    window_->loadbClick();
    EXPECT_EQ(prompter_.Of(QStringLiteral("open")).back().Folder, PathOf(QStringLiteral("covers")));
}

TEST_F(MainWindowTest, PictureNamedOnTheCommandLineLoadsAtStart) {
    const QString path = WriteBmp(QStringLiteral("given.bmp"), NoisePicture(12, 8));
    // The first argument is the program's own name, as in argv. An ExitCode of -1 means that the
    // program goes on to start; other values are what it exits with.
    const StartArguments parsed =
        ParseStartArguments({"lumvault", QFile::encodeName(path)}, QStringLiteral("1.2.3"));
    EXPECT_EQ(parsed.ExitCode, -1);
    ASSERT_EQ(parsed.Picture, QFile::encodeName(path));
    // A picture from the command line takes the same way in as a dropped one, so neither opens a
    // dialog.
    window_->LoadDroppedFile(parsed.Picture);
    EXPECT_EQ(window_->State().WorkBitmap.size(), QSize(12, 8));
    EXPECT_EQ(LogMessages().value(0), QStringLiteral("Loaded from ") + path);
    EXPECT_TRUE(prompter_.Prompts.empty());
}

struct ArgumentsCase {
    QList<QByteArray> Arguments;
    int ExitCode;
    const char* Says;  // part of the printed text; empty when the program starts
};

TEST_F(MainWindowTest, CommandLineTakesOnePictureTheVersionOrHelp) {
    // Version and help end with 0, mistakes with 1. After -- the name -odd.bmp counts as a picture
    // although it begins like an option.
    const ArgumentsCase cases[] = {
        {{"lumvault"}, -1, ""},
        {{"lumvault", "--version"}, 0, "lumvault 1.2.3"},
        {{"lumvault", "-v"}, 0, "lumvault 1.2.3"},
        {{"lumvault", "--help"}, 0, "Usage: lumvault [PICTURE]"},
        {{"lumvault", "--frobnicate"}, 1, "unknown option --frobnicate"},
        {{"lumvault", "a.bmp", "b.bmp"}, 1, "one picture at a time"},
        {{"lumvault", "--", "-odd.bmp"}, -1, ""},
    };
    for (const ArgumentsCase& test : cases) {
        const StartArguments parsed = ParseStartArguments(test.Arguments, QStringLiteral("1.2.3"));
        const std::string label = test.Arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.ExitCode, test.ExitCode) << label;
        // An empty Says is contained in any text, so for the cases that start the program the
        // message is not checked.
        EXPECT_TRUE(parsed.Message.contains(QString::fromLatin1(test.Says))) << label;
    }
    // A relative name is made absolute against the current folder, and kept as bytes.
    EXPECT_EQ(ParseStartArguments({"lumvault", "rel.bmp"}, QString()).Picture,
              QFile::encodeName(QDir::current().absoluteFilePath(QStringLiteral("rel.bmp"))));
}

// File names are bytes, and need not be UTF-8: a picture named with such a byte loads from the
// command line and from a drop, where Qt's text for the name would have lost the byte.
TEST_F(MainWindowTest, PictureNamesThatAreNotUtf8LoadExactly) {
    // Builds the name as bytes: the x is cut off to leave the folder with its slash. In UTF-8 the
    // byte E9 opens a three-byte character, and the full stop after it cannot continue one, so the
    // name is invalid as text.
    const QByteArray path = QFile::encodeName(PathOf(QStringLiteral("x"))).chopped(1) + "\xe9.bmp";
    const QString plain = WriteBmp(QStringLiteral("plain.bmp"), NoisePicture(14, 9));
    // WriteBmp takes Qt text and cannot create such a name, so the file is made under a plain one
    // and renamed by its bytes.
    std::filesystem::rename(QFile::encodeName(plain).toStdString(), path.toStdString());
    // Without this loss the rest would pass for the wrong reason, so the test stops here if Qt
    // keeps the byte.
    ASSERT_NE(QFile::encodeName(QFile::decodeName(path)), path) << "Qt's text loses the byte";

    const StartArguments parsed = ParseStartArguments({"lumvault", path}, QStringLiteral("1"));
    ASSERT_EQ(parsed.Picture, path);
    window_->LoadDroppedFile(parsed.Picture);
    EXPECT_EQ(window_->State().WorkBitmap.size(), QSize(14, 9));
    EXPECT_TRUE(prompter_.Prompts.empty());

    window_ = MakeWindow();
    // The byte travels in the URL as %E9; slashes are left as they are to keep the path's parts.
    EXPECT_TRUE(DropOn(*window_, {QUrl::fromEncoded("file://" + path.toPercentEncoding("/"))}));
    EXPECT_EQ(window_->State().WorkBitmap.size(), QSize(14, 9));
    EXPECT_TRUE(prompter_.Prompts.empty());

    // A file dialog lists the name as Qt's text, U+FFFD in place of the byte: the one entry of
    // the folder reading so is the file meant, for a picture loaded and for a folder saved in.
    window_ = MakeWindow();
    prompter_.OpenAnswers.push_back(QFile::decodeName(path));
    window_->loadbClick();
    EXPECT_EQ(window_->State().WorkBitmap.size(), QSize(14, 9));
    // Cutting the four characters of .bmp leaves the folder path and the odd byte, so the new
    // folder's name is invalid as text too.
    const QByteArray folder = path.chopped(4) + "-folder";
    ASSERT_TRUE(std::filesystem::create_directory(folder.toStdString()));
    prompter_.SaveAnswers.push_back(SaveAnswer{QFile::decodeName(folder) + "/saved.bmp", 1});
    window_->savebClick();
    // Looked up by its real bytes: a file written into a folder named with U+FFFD instead would
    // not be found.
    EXPECT_TRUE(std::filesystem::is_regular_file((folder + "/saved.bmp").toStdString()));
    EXPECT_EQ(prompter_.Of(QStringLiteral("message")).size(), 0u);
    // The temporary folder's own clean-up goes by Qt's text and would miss these.
    std::filesystem::remove_all(folder.toStdString());
    std::filesystem::remove(path.toStdString());
}

TEST_F(MainWindowTest, NoCommandStartsWhileAnotherRuns) {
    Load(WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(64, 64)));
    const QString file = WriteFile(QStringLiteral("a.txt"), "abc");
    bool checked = false;
    // Runs inside Flash while it waits for its password, and tries to start other commands from
    // there. Other prompts are passed over.
    prompter_.OnPrompt = [&](const Prompt& prompt) {
        if (prompt.Kind != QStringLiteral("password")) return;
        checked = true;
        for (const ButtonCase& button : kButtons) {
            EXPECT_FALSE(Button(button.Name)->isEnabled()) << button.Name;
        }
        EXPECT_EQ(Button("flashb")->text(), QStringLiteral("Flash"));
        const std::size_t asked = prompter_.Prompts.size();
        // These calls go past the disabled buttons, so each command has to refuse by itself. No
        // answers are queued for them, and the unchanged count shows that none got as far as
        // asking.
        window_->loadbClick();
        window_->catchbClick();
        window_->savebClick();
        EXPECT_EQ(prompter_.Prompts.size(), asked) << "a second command started";
        EXPECT_FALSE(window_->close()) << "the window closed under a running command";
    };
    prompter_.OpenAnswers.push_back(file);
    // Cancels the password, which ends Flash; the buttons must come back on after a cancelled
    // command as after a finished one.
    prompter_.PasswordAnswers.push_back(std::nullopt);
    window_->flashbClick();
    // Without this the test would pass even if the password had never been asked for.
    EXPECT_TRUE(checked);
    for (const ButtonCase& button : kButtons) EXPECT_TRUE(Button(button.Name)->isEnabled());
}

TEST_F(MainWindowTest, FirstStartCreatesAnEmptySettingsFileAndCloseFillsIt) {
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("lumvault.seed"))));
    // The built-in values are only in memory until the window closes; then both are written, with
    // the eight entries of the seed packed into one number.
    EXPECT_TRUE(SettingsLines().isEmpty());
    EXPECT_EQ(window_->State().Seed, DefaultBitSeed);
    EXPECT_EQ(window_->State().MagicId, 218893578);
    EXPECT_TRUE(window_->close());
    EXPECT_EQ(SettingsLines(),
              QStringList({QStringLiteral("magic=218893578"),
                           QStringLiteral("seed=%1").arg(PackBitSeed(DefaultBitSeed))}));
}

struct StartCase {
    const char* SeedText;
    BitSeed Expected;
};

TEST_F(MainWindowTest, StartReadsTheSeedAndMagic) {
    // The first entry is the lowest byte: in 0x0706050403020100 that is 00, and the top byte 07
    // becomes the last entry. Text that is no number, such as abc, gives the built-in seed.
    const StartCase cases[] = {
        {"0", BitSeed{}},
        {"abc", DefaultBitSeed},
        {"506097522914230528", BitSeed{0, 1, 2, 3, 4, 5, 6, 7}},  // 0x0706050403020100
    };
    for (const StartCase& test : cases) {
        PutSetting("seed", test.SeedText);
        PutSetting("magic", "-5");
        // A new window is made for each case, so the seed and magic number it holds are those just
        // put into the settings.
        auto window = MakeWindow();
        EXPECT_EQ(window->State().Seed, test.Expected) << test.SeedText;
        EXPECT_EQ(window->State().MagicId, -5);
    }
}

TEST_F(MainWindowTest, UnreadableSettingsKeepTheBuiltInValues) {
    // The folder in this path does not exist, so the settings can be neither read nor created
    // there.
    const std::string folder = PathOf(QStringLiteral("missing/folder/x.seed")).toStdString();
    window_ = std::make_unique<Tfi>(folder, prompter_, manager_);
    const Tfi& window = *window_;
    EXPECT_EQ(window.State().Seed, DefaultBitSeed);
    EXPECT_EQ(window.State().MagicId, 218893578);
    // Reading is no failure: the log says which settings are used, no error box interrupts.
    EXPECT_TRUE(prompter_.Of(QStringLiteral("message")).empty());
    const QStringList said = LogMessages().filter(QStringLiteral("built-in settings"));
    // Exactly one log entry may speak of it, and it has to name the settings file concerned.
    ASSERT_EQ(said.size(), 1) << LogMessages().join(u'\n').toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("x.seed"))) << said[0].toStdString();
}

}  // namespace
}  // namespace lumvault::testing
