// SPDX-License-Identifier: GPL-2.0-or-later
// A JPEG cover in the window: the log gives its rooms in the coefficients, a sealed Flash keeps
// the file there and Save offers JPEG alone, and the saved JPEG gives the file back. The
// classic container still hides in the pixels and saves losslessly.
#include <QFile>
#include <QFileInfo>

#include "app_fixture.h"
#include "picture/raster/jpeg_coefficients.h"
#include "tests/picture/jpeg_maker.h"

namespace lumvault::testing {
namespace {

// Scripted prompts drive the window over a freshly written JPEG cover: answers are queued in the
// prompter by kind, then a click on Flash or Catch uses them up before it returns. Hiding takes
// this password twice and revealing takes it once. The tests then look at the recorded prompts,
// the files on disk and the window's log.
const QString kPassword = QStringLiteral("pass phrase");

class JpegCoverTest : public AppTest {
  protected:
    QString WriteJpeg(const QString& name) {
        test::JpegLayout layout;
        layout.Width = 320;
        layout.Height = 240;
        layout.Quality = 90;
        layout.OptimalTables = false;
        QString path = PathOf(name);
        // ASSERT macros cannot be used in a function that returns a value, so a failed write is
        // reported here and the path is returned all the same.
        EXPECT_TRUE(test::WriteTestJpeg(path.toStdString(), layout));
        return path;
    }
    // Queues what Flash asks except the name to save under, so with save true the caller must push
    // a SaveAnswer first.
    void Hide(const QString& file, bool save) {
        prompter_.OpenAnswers.push_back(file);
        prompter_.PasswordAnswers.push_back(kPassword);
        prompter_.PasswordAnswers.push_back(kPassword);
        prompter_.YesNoAnswers.push_back(save);
        window_->flashbClick();
    }
};

TEST_F(JpegCoverTest, ASealedFlashIsSavedAsAJpegAndCaughtFromIt) {
    const QString cover = WriteJpeg(QStringLiteral("photo.jpg"));
    Load(cover);
    EXPECT_TRUE(LogMessages().join(u'\n').contains(
        QStringLiteral("Kept as a JPEG (in its DCT coefficients): sealed ")));
    const QString secret = WriteFile(QStringLiteral("notes.txt"), NoiseBytes(300));
    // A name typed with another extension still gives a JPEG.
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("sealed.png")), 0});
    Hide(secret, true);
    // An answer left in a queue means that Flash stopped early, so the test ends here with the log
    // printed.
    ASSERT_TRUE(prompter_.Spent()) << LogMessages().join(u'\n').toStdString();
    const auto saves = prompter_.Of(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1u);
    ASSERT_EQ(saves[0].Filters.size(), 1);
    EXPECT_EQ(saves[0].Filters[0].Shown, QStringLiteral("JPEG picture (*.jpg *.jpeg)"));
    const QString saved = PathOf(QStringLiteral("sealed.jpg"));
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("sealed.png"))));
    // The cover is read again as the baseline: its quantisation table must be carried over
    // unchanged, while the first component's coefficients must differ because they now hold the
    // file.
    const JpegCoefficients before = ReadJpegCoefficients(cover);
    const JpegCoefficients after = ReadJpegCoefficients(saved);
    ASSERT_EQ(after.Components.size(), before.Components.size());
    EXPECT_EQ(after.Components[0].Quant, before.Components[0].Quant);
    EXPECT_NE(after.Components[0].Coefficients, before.Components[0].Coefficients);

    // Loading the saved file makes Catch work from what reached the disk, not from the picture
    // Flash left in the window.
    Load(saved);
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("restored.txt")), 0});
    prompter_.PasswordAnswers.push_back(kPassword);
    window_->catchbClick();
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("restored.txt"))), ReadFile(secret));
}

TEST_F(JpegCoverTest, TheClassicContainerStillSavesLosslessly) {
    PutSetting("format", "classic");
    Load(WriteJpeg(QStringLiteral("photo.jpg")));
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("classic.png")), 0});
    Hide(WriteFile(QStringLiteral("notes.txt"), NoiseBytes(300)), true);
    // Taken before Catch runs, since Catch asks for a save name too and would raise the count to
    // two.
    const auto saves = prompter_.Of(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Filters[0].Shown, QStringLiteral("PNG picture (*.png)"));
    EXPECT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("classic.png"))));
    // Caught before a new load, the file comes from the pixels, not the JPEG's coefficients.
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("restored.txt")), 0});
    prompter_.PasswordAnswers.push_back(kPassword);
    window_->catchbClick();
    // Relies on NoiseBytes giving the same bytes for the same length on each call.
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("restored.txt"))), NoiseBytes(300));
}

TEST_F(JpegCoverTest, AFileTooLargeForTheCoefficientsNamesTheLosslessWay) {
    Load(WriteJpeg(QStringLiteral("photo.jpg")));
    // In the classic container 320 by 240 pixels would hold 76800 - 24 = 76776 bytes, so these
    // 60000 are refused for want of room in the coefficients, not in the pixels.
    prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("big.bin"), NoiseBytes(60000)));
    window_->flashbClick();
    const auto messages = prompter_.Of(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Caption, QStringLiteral("File is too big"));
    EXPECT_TRUE(
        messages[0].Text.contains(QStringLiteral("save the photo as PNG, TIFF, BMP or WebP")))
        << messages[0].Text.toStdString();
    // The size is checked before the password is asked for, so nobody types one for a file that
    // cannot fit.
    EXPECT_TRUE(prompter_.Of(QStringLiteral("password")).empty());
}

}  // namespace
}  // namespace lumvault::testing
