// SPDX-License-Identifier: GPL-2.0-or-later
// A file hidden by Flash and not yet saved is never dropped without asking: closing, Load, a
// dropped picture and a second Flash ask to save, discard or cancel first.
#include <QFile>

#include "app_fixture.h"

namespace lumvault::testing {
namespace {

// These tests drive the window through scripted prompts: each case queues its answers in
// prompter_, acts on window_, then reads back the prompts that were recorded. The fixture loads a
// picture and HideUnsaved brings the window into the unsaved state from which the question arises.
// A table of user actions is crossed with the possible answers, and further cases cover saved
// pictures, saves that do not succeed and the log. Answers have to be queued before the action
// that uses them, and Spent() shows that none was left over.
const QString kPassword = QStringLiteral("pass phrase");
const QString kUnsaved = QStringLiteral("The picture holds a hidden file that is not saved.");

class UnsavedWorkTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        PutSetting("format", "classic");  // the flows these cases know
        cover_ = WriteBmp(QStringLiteral("cover.bmp"), NoisePicture(64, 64));
        // The sizes differ on purpose: WorkBitmap at 20 by 10 means this picture replaced the 64
        // by 64 cover.
        other_ = WriteBmp(QStringLiteral("other.bmp"), NoisePicture(20, 10));
        Load(cover_);
    }

    // Flash with the answer No to saving.
    void HideUnsaved(const QString& name) {
        prompter_.OpenAnswers.push_back(WriteFile(name, "secret"));
        prompter_.PasswordAnswers.push_back(kPassword);
        prompter_.PasswordAnswers.push_back(kPassword);
        prompter_.YesNoAnswers.push_back(false);
        window_->flashbClick();
        ASSERT_TRUE(window_->State().Unsaved);
    }

    // Filters the prompter's whole record, so the count covers everything since Prompts was last
    // cleared.
    std::vector<Prompt> Asked() const { return prompter_.Of(QStringLiteral("unsaved")); }

    QString cover_;
    QString other_;
};

// What the user does, scripted with the answers it needs once the question is settled; true
// when it went ahead.
struct Trigger {
    const char* Label;
    // Returns whether the action got past the question, and takes back an answer it queued when
    // the dialog for it never opened.
    std::function<bool(UnsavedWorkTest&, Tfi&, ScriptedPrompter&, const QString& other)> Act;
};

const Trigger kTriggers[] = {
    {"close", [](UnsavedWorkTest&, Tfi& window, ScriptedPrompter&,
                 const QString&) { return window.close(); }},
    {"Load",
     [](UnsavedWorkTest&, Tfi& window, ScriptedPrompter& prompter, const QString& other) {
         // Earlier steps may have left open prompts in the record, so a rise in the count is the
         // proof that this click reached the file dialog.
         const std::size_t opens = prompter.Of(QStringLiteral("open")).size();
         prompter.OpenAnswers.push_back(other);
         window.loadbClick();
         const bool asked = prompter.Of(QStringLiteral("open")).size() > opens;
         // After Cancel the dialog never opens, and the leftover answer would make Spent() fail.
         if (!asked) prompter.OpenAnswers.clear();
         return asked && window.State().WorkBitmap.size() == QSize(20, 10);
     }},
    {"drop",
     [](UnsavedWorkTest&, Tfi& window, ScriptedPrompter&, const QString& other) {
         // A drop names its file directly, so no open answer is queued; the path goes in as
         // encoded bytes.
         window.LoadDroppedFile(QFile::encodeName(other));
         return window.State().WorkBitmap.size() == QSize(20, 10);
     }},
    {"second Flash",
     [](UnsavedWorkTest&, Tfi& window, ScriptedPrompter& prompter, const QString&) {
         const std::size_t opens = prompter.Of(QStringLiteral("open")).size();
         // Dismissing the file dialog is enough: reaching it shows that the Flash went ahead, and
         // no password answers are needed.
         prompter.OpenAnswers.push_back(std::nullopt);
         window.flashbClick();
         const bool asked = prompter.Of(QStringLiteral("open")).size() > opens;
         if (!asked) prompter.OpenAnswers.clear();
         return asked;
     }},
};

TEST_F(UnsavedWorkTest, EveryWayOfDroppingThePictureAsksFirst) {
    const SaveChoice choices[] = {SaveChoice::Save, SaveChoice::Discard, SaveChoice::Cancel};
    int round = 0;
    for (const Trigger& trigger : kTriggers) {
        for (const SaveChoice choice : choices) {
            const std::string label =
                std::string(trigger.Label) + " / " + std::to_string(static_cast<int>(choice));
            // The round before may have closed the window or changed its picture, so each starts
            // anew, with an empty record for the count of one below.
            window_ = MakeWindow();
            prompter_.Prompts.clear();
            Load(cover_);
            HideUnsaved(QStringLiteral("a.txt"));
            // A deep copy, so nothing done to the window's own image can alter the reference.
            const QImage hidden = window_->State().WorkBitmap.copy();
            // A new name each round keeps an earlier save from satisfying the exists check: close
            // with Save writes saved0.bmp, Load with Save writes saved3.bmp.
            const QString saved = PathOf(QStringLiteral("saved%1.bmp").arg(round++));
            prompter_.UnsavedAnswers.push_back(choice);
            if (choice == SaveChoice::Save) prompter_.SaveAnswers.push_back(SaveAnswer{saved, 1});

            const bool wentAhead = trigger.Act(*this, *window_, prompter_, other_);

            // Stops here on a wrong count, because the next lines index the first prompt.
            ASSERT_EQ(Asked().size(), 1u) << label;
            EXPECT_EQ(Asked()[0].Text, kUnsaved) << label;
            EXPECT_EQ(Asked()[0].Caption, QStringLiteral("Lumvault")) << label;
            EXPECT_EQ(wentAhead, choice != SaveChoice::Cancel) << label;
            EXPECT_EQ(QFile::exists(saved), choice == SaveChoice::Save) << label;
            if (choice == SaveChoice::Cancel) {
                EXPECT_EQ(window_->State().WorkBitmap, hidden) << label << ": nothing changed";
                EXPECT_TRUE(window_->State().Unsaved) << label;
            }
            EXPECT_TRUE(prompter_.Spent()) << label;
        }
    }
}

TEST_F(UnsavedWorkTest, NothingIsAskedOnceThePictureIsSavedOrWhenNothingWasHidden) {
    // A freshly loaded picture: closing asks nothing.
    EXPECT_TRUE(window_->close());
    window_ = MakeWindow();
    Load(cover_);
    // Saved at the Flash's own question.
    prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("a.txt"), "secret"));
    prompter_.PasswordAnswers.push_back(kPassword);
    prompter_.PasswordAnswers.push_back(kPassword);
    prompter_.YesNoAnswers.push_back(true);
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("kept.bmp")), 0});
    window_->flashbClick();
    EXPECT_FALSE(window_->State().Unsaved);
    // With nothing unsaved, Load goes straight to its file dialog; dismissing that keeps the saved
    // picture for the close below.
    prompter_.OpenAnswers.push_back(std::nullopt);
    window_->loadbClick();
    EXPECT_TRUE(Asked().empty());
    EXPECT_TRUE(window_->close());
    EXPECT_TRUE(Asked().empty());
}

TEST_F(UnsavedWorkTest, CancelledOrFailedSaveKeepsTheWindowOpen) {
    HideUnsaved(QStringLiteral("a.txt"));
    prompter_.UnsavedAnswers.push_back(SaveChoice::Save);
    prompter_.SaveAnswers.push_back(SaveAnswer{std::nullopt, 0});
    EXPECT_FALSE(window_->close()) << "the save dialog was cancelled";
    // The same window is closed again, which works because the cancelled save left the file
    // unsaved and the question due.
    prompter_.UnsavedAnswers.push_back(SaveChoice::Save);
    // The folder does not exist, so the file cannot be created.
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("no/such/folder/x")), 0});
    EXPECT_FALSE(window_->close()) << "the save failed";
    EXPECT_EQ(prompter_.Of(QStringLiteral("message")).back().Message, MessageKind::Error);
    EXPECT_TRUE(window_->State().Unsaved);
    EXPECT_TRUE(prompter_.Spent());
}

TEST_F(UnsavedWorkTest, SecondFlashSaysInTheLogThatItReplacesTheFirst) {
    HideUnsaved(QStringLiteral("first.txt"));
    // Queued ahead of the helper because its click raises the unsaved question for first.txt.
    prompter_.UnsavedAnswers.push_back(SaveChoice::Discard);
    HideUnsaved(QStringLiteral("second.txt"));
    const QStringList log = LogMessages();
    const qsizetype replaced =
        log.indexOf(QStringLiteral("The hidden file first.txt is replaced by second.txt"));
    // indexOf gives -1 for a missing line, and the check after it would then look at entry 0.
    ASSERT_GE(replaced, 0) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.value(replaced + 1), QStringLiteral("Flashing second.txt"));
    // A fresh load forgets the file: the next Flash replaces nothing of ours.
    prompter_.UnsavedAnswers.push_back(SaveChoice::Discard);
    Load(cover_);
    HideUnsaved(QStringLiteral("third.txt"));
    // Still the one line from second.txt: the third Flash added none.
    EXPECT_EQ(LogMessages().filter(QStringLiteral("is replaced by")).size(), 1);
}

}  // namespace
}  // namespace lumvault::testing
