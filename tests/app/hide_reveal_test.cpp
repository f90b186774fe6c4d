// SPDX-License-Identifier: GPL-2.0-or-later
// Whole hide and reveal flows through the window, with the prompts answered by the test.
#include <sys/stat.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>

#include "app/picture_view.h"
#include "app_fixture.h"
#include "container/hidden_file.h"
#include "crypto/cipher_registry.h"
#include "picture/picture_loader.h"
#include "picture/pixel_rows.h"

namespace lumvault::testing {
namespace {

// The password that Hide and Reveal fall back on, so a test names one only when the password
// itself matters.
const QString kPassword = QStringLiteral("pass phrase");

// The helpers queue the answers first and then press the button, because the click handler runs
// the whole dialogue before it returns. The prompter keeps a separate queue for each kind of
// question, so the order between kinds does not matter here, but the order within one kind does.
class HideRevealTest : public AppTest {
  protected:
    // These flows are the classic container's; the default (sealed) is FirstUseTest's.
    void SetUp() override {
        // The base class must come first, as it makes the folder that the settings file lives in.
        // The window already exists when the format is written, so these tests also rely on the
        // format being read when it is needed.
        AppTest::SetUp();
        PutSetting("format", "classic");
    }

    // Loads a noise cover of the given size.
    void LoadCover(int width, int height) {
        Load(WriteBmp(QStringLiteral("source.bmp"), NoisePicture(width, height)));
    }

    // Hides file with the given password (typed twice) and answers No to saving; an earlier
    // unsaved file is discarded.
    void Hide(const QString& file, const QString& password = kPassword) {
        // The question about an unsaved picture comes up only if there is one. Queuing Discard
        // without need would leave an answer behind, and a later Spent() check would fail.
        if (window_->State().Unsaved) prompter_.UnsavedAnswers.push_back(SaveChoice::Discard);
        prompter_.OpenAnswers.push_back(file);
        // The same password goes in twice, for the first box and for the repeat. A test about
        // differing passwords queues its own answers.
        prompter_.PasswordAnswers.push_back(password);
        prompter_.PasswordAnswers.push_back(password);
        prompter_.YesNoAnswers.push_back(false);
        window_->flashbClick();
    }

    // Reveals into target with the given password.
    void Reveal(const QString& target, const QString& password = kPassword) {
        // A classic picture asks for the target and then the password, a sealed one the other way
        // round. Both answers are queued up front, so this helper serves either container.
        prompter_.SaveAnswers.push_back(SaveAnswer{target, 0});
        prompter_.PasswordAnswers.push_back(password);
        window_->catchbClick();
    }

    // The record goes on across windows, as the prompter belongs to the fixture. Tests that count
    // boxes clear Prompts first or allow for the earlier ones.
    std::vector<Prompt> Messages() const { return prompter_.Of(QStringLiteral("message")); }
};

// Settings that can be neither read nor made: Flash and Catch, which only read them, work with the
// built-in settings, and the log says so once.
TEST_F(HideRevealTest, UnreadableSettingsGiveTheBuiltInSettingsOnce) {
    // The folder in this path does not exist, so the settings file can be neither read nor
    // created. The format that SetUp stored went to the usual file and does not reach this window.
    window_ = std::make_unique<Tfi>(PathOf(QStringLiteral("missing/folder/x.seed")).toStdString(),
                                    prompter_, manager_);
    LoadCover(120, 100);
    const QString file = WriteFile(QStringLiteral("secret.txt"), NoiseBytes(700));
    Hide(file);
    Reveal(PathOf(QStringLiteral("back.txt")));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("back.txt"))), ReadFile(file));
    // Missing settings are no error for the user: the flows above may show messages, but none of
    // the error kind.
    for (const Prompt& m : Messages()) {
        EXPECT_NE(m.Message, MessageKind::Error) << m.Text.toStdString();
    }
    // Flash and Catch both need the settings, yet the note about the built-in ones must appear
    // once and not once per command.
    EXPECT_EQ(LogMessages().filter(QStringLiteral("built-in settings")).size(), 1)
        << LogMessages().join(u'\n').toStdString();
}

// ---- whole flows, once per way of saving -------------------------------------------------------

struct SaveCase {
    // The label becomes part of the test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* Label;
    int SwitchTypeTo;   // 0: the type list is left alone
    const char* Typed;  // the name typed into the save dialog
    const char* Saved;  // the name written
    const char* Tiff;   // the settings key "tiff"
};

// GoogleTest looks this function up by its name when it prints a parameter. Without it a failure
// would show the raw bytes of the struct.
void PrintTo(const SaveCase& save, std::ostream* out) {
    *out << save.Label;
}

// Adding the parameter interface to the existing fixture lets the parameterised test use
// LoadCover, Reveal and the other helpers unchanged.
class SaveFlowTest : public HideRevealTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFlowTest, HiddenFileSurvivesSavingAndLoadingAgain) {
    const SaveCase& save = GetParam();
    // The key is written for the PNG, BMP and WebP cases too, where "0" stands, so each case
    // states its settings in full.
    PutSetting("tiff", save.Tiff);
    LoadCover(120, 90);
    const QByteArray secret = NoiseBytes(5000);
    const QString file = WriteFile(QStringLiteral("notes.txt"), secret);
    const QString typed = PathOf(QString::fromLatin1(save.Typed));
    const QString saved = PathOf(QString::fromLatin1(save.Saved));

    // Hide() always declines to save, so this test queues its own answers: the file, the password
    // twice, Yes to saving and the name.
    prompter_.OpenAnswers.push_back(file);
    prompter_.PasswordAnswers.push_back(kPassword);
    prompter_.PasswordAnswers.push_back(kPassword);
    prompter_.YesNoAnswers.push_back(true);
    prompter_.SaveAnswers.push_back(SaveAnswer{typed, save.SwitchTypeTo});
    window_->flashbClick();
    // An answer left over means that a question was never asked, and the checks on the recorded
    // prompts below would then be misleading.
    ASSERT_TRUE(prompter_.Spent());

    const auto passwords = prompter_.Of(QStringLiteral("password"));
    ASSERT_EQ(passwords.size(), 2u);
    EXPECT_EQ(passwords[0].Caption, QStringLiteral("Input password"));
    EXPECT_EQ(passwords[1].Caption, QStringLiteral("Repeat the password"));
    for (const Prompt& password : passwords) {
        EXPECT_EQ(password.Text, QStringLiteral("password: "));
        EXPECT_EQ(password.Preset, QString()) << "no password is built in";
    }
    // One box for the whole run also shows that saving adds no message of its own; it is reported
    // in the log.
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Caption, QStringLiteral("File now in image"));
    EXPECT_EQ(messages[0].Text, QStringLiteral("File has been written to image!"));
    EXPECT_EQ(messages[0].Message, MessageKind::Information);
    const auto questions = prompter_.Of(QStringLiteral("yesno"));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].Caption, QStringLiteral("Saving confirmation"));
    EXPECT_EQ(
        questions[0].Text,
        QStringLiteral("File now is hidden to graphic data, do you want to save this image?"));
    // The type numbers in the cases count from 1 along this list: 1 is PNG, 2 is BMP, 3 is TIFF
    // and 4 is WebP.
    const auto saves = prompter_.Of(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Caption, QStringLiteral("Choose name for picture"));
    EXPECT_EQ(saves[0].Text, QString());
    ASSERT_EQ(saves[0].Filters.size(), 4);
    EXPECT_EQ(saves[0].Filters[0].Shown, QStringLiteral("PNG picture (*.png)"));
    EXPECT_EQ(saves[0].Filters[1].Shown, QStringLiteral("BMP picture (*.bmp)"));
    EXPECT_EQ(saves[0].Filters[2].Shown, QStringLiteral("TIFF picture (*.tif *.tiff)"));
    EXPECT_EQ(saves[0].Filters[3].Shown, QStringLiteral("WEBP picture (*.webp)"));

    // Every save is logged, TIFF ones too.
    const QStringList expectedLog = {
        QStringLiteral("Flashing notes.txt"), QStringLiteral("Cipher: Gost, mode cts"),
        QStringLiteral("Wrote: 5024"), QStringLiteral("Saved to ") + saved};
    // The first three messages come from opening the window and loading the cover. "Wrote: 5024"
    // is the 5000 bytes of the file and 24 bytes of container overhead.
    EXPECT_EQ(LogMessages().mid(3), expectedLog);
    ASSERT_TRUE(QFile::exists(saved)) << save.Saved;
    // When the program completes or changes the name, nothing may be left under the typed one:
    // "cover" gives cover.png and no file called "cover".
    if (typed != saved) {
        EXPECT_FALSE(QFile::exists(typed));
    }

    // A fresh window, so nothing but the saved file carries the secret.
    window_ = MakeWindow();
    Load(saved);
    const QString restored = PathOf(QStringLiteral("restored_notes.txt"));
    Reveal(restored);
    // This is the point of the test: the bytes must survive the chosen format, so a format or
    // compression that alters low bits would fail here.
    EXPECT_EQ(ReadFile(restored), secret);
    EXPECT_EQ(LogMessages().mid(3),
              QStringList({QStringLiteral("File cached!"), QStringLiteral("Need decoding..."),
                           QStringLiteral("Decoded and verified."),
                           QStringLiteral("Restored to ") + restored}));
    const auto revealSaves = prompter_.Of(QStringLiteral("save"));
    // The prompter outlived the first window, so its record holds the save dialog of the hide at
    // index 0 and that of the reveal at index 1.
    ASSERT_EQ(revealSaves.size(), 2u);
    EXPECT_EQ(revealSaves[1].Caption, QStringLiteral("Choose name for restored file"));
    // The suggestion is "restored_" and the name stored in the container; the type list below it
    // is made from that name's extension.
    EXPECT_EQ(revealSaves[1].Text, QStringLiteral("restored_notes.txt"));
    ASSERT_EQ(revealSaves[1].Filters.size(), 1);
    EXPECT_EQ(revealSaves[1].Filters[0].Shown, QStringLiteral("*.txt"));
    EXPECT_EQ(revealSaves[1].Filters[0].Patterns, QStringList{QStringLiteral("*.txt")});
    const auto last = Messages().back();
    EXPECT_EQ(last.Caption, QStringLiteral("File was cached"));
    EXPECT_EQ(last.Text, QStringLiteral("Hidden file has been cached!"));
    EXPECT_EQ(last.Message, MessageKind::Information);
}

// The cases cross three things: the typed extension, the chosen type and the TIFF compression
// setting. For example "cover.jpg" with type 3 becomes cover.tif, while "cover.tiff" with type 2
// stays a TIFF because the typed extension wins.
INSTANTIATE_TEST_SUITE_P(EveryWayOfSaving, SaveFlowTest,
                         ::testing::Values(
                             // A typed extension the program saves decides the format.
                             SaveCase{"Bmp", 0, "cover.bmp", "cover.bmp", "0"},
                             SaveCase{"BmpChosen", 2, "cover", "cover.bmp", "0"},
                             SaveCase{"TiffLzw", 3, "cover", "cover.tif", "0"},
                             SaveCase{"TiffDeflate", 0, "cover.tiff", "cover.tiff", "1"},
                             // Without one the type list does, PNG before it was ever switched.
                             SaveCase{"TiffAdobeDeflate", 3, "cover.jpg", "cover.tif", "2"},
                             SaveCase{"TiffPixarLog", 3, "cover.tif", "cover.tif", "3"},
                             SaveCase{"TiffUncompressed", 2, "cover.tiff", "cover.tiff", "7"},
                             SaveCase{"Png", 0, "cover", "cover.png", "0"},
                             SaveCase{"Webp", 4, "cover", "cover.webp", "0"}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             // The label replaces the running number in the test's name, so a
                             // failing case can be recognised and run on its own.
                             return std::string(info.param.Label);
                         });

// The save dialog asks about replacing the name it returns. When the type list changes that name
// and a file of the new name exists, Save asks before replacing it.
TEST_F(HideRevealTest, SaveAsksBeforeReplacingANameTheDialogNeverShowed) {
    // Exists says whether an old file stands under the written name, and Asked whether Save must
    // put its own question. Answer counts only when Asked is true, and Replaced is the outcome
    // expected on disk.
    struct Case {
        const char* What;
        const char* Typed;
        int SwitchTypeTo;
        const char* Written;
        bool Exists;
        bool Asked;
        bool Answer;
        bool Replaced;
    };
    // "pic.jpg" with type 3 is written as pic.tif, a name the dialog never asked about, so Save
    // must ask. "pic.tif" comes back unchanged, so a second question would be one too many.
    const Case cases[] = {
        {"changed name, file there, yes", "pic.jpg", 3, "pic.tif", true, true, true, true},
        {"changed name, file there, no", "pic.jpg", 3, "pic.tif", true, true, false, false},
        {"changed name, nothing there", "pic.jpg", 3, "pic.tif", false, false, false, true},
        {"name as returned, file there", "pic.tif", 3, "pic.tif", true, false, false, true},
        {"bmp for an untyped name, file there", "pic", 2, "pic.bmp", true, true, true, true},
    };
    LoadCover(24, 16);
    const QByteArray old("old picture");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QString typed = PathOf(QString::fromLatin1(c.Typed));
        const QString written = PathOf(QString::fromLatin1(c.Written));
        // The cases share the names pic.tif and pic.bmp, so the result of the case before has to
        // go first.
        QFile::remove(written);
        if (c.Exists) WriteFile(QString::fromLatin1(c.Written), old);
        const auto questionsBefore = prompter_.Of(QStringLiteral("yesno")).size();
        const QStringList logBefore = LogMessages();
        prompter_.SaveAnswers.push_back(SaveAnswer{typed, c.SwitchTypeTo});
        // An answer is queued only where a question is due. A question too few leaves it unused,
        // which Spent() reports, and the count below catches a question too many.
        if (c.Asked) prompter_.YesNoAnswers.push_back(c.Answer);
        window_->savebClick();
        EXPECT_TRUE(prompter_.Spent());
        const auto questions = prompter_.Of(QStringLiteral("yesno"));
        ASSERT_EQ(questions.size(), questionsBefore + (c.Asked ? 1 : 0));
        if (c.Asked) {
            EXPECT_EQ(questions.back().Caption, QStringLiteral("Confirm Save As"));
            EXPECT_TRUE(questions.back().Text.contains(QString::fromLatin1(c.Written)))
                << questions.back().Text.toStdString();
        }
        // Where no file stood there before, "not the old bytes" simply means that a picture was
        // written.
        EXPECT_EQ(ReadFile(written) != old, c.Replaced);
        // A refused replacement must stay out of the log, which would otherwise claim a save that
        // never happened.
        EXPECT_EQ(LogMessages().size(), logBefore.size() + (c.Replaced ? 1 : 0));
        if (c.Replaced) {
            EXPECT_EQ(LogMessages().back(), QStringLiteral("Saved to ") + written);
        }
    }
}

// A stored cipher name that names no cipher: the file is coded under the manager's default, and
// the log says which cipher that was.
TEST_F(HideRevealTest, TheLogNamesTheCipherUsed) {
    // An unknown name does not lead to the cipher used when none is stored: without the key the
    // log names Gost, with this one it names Blowfish, the manager's default. Mode 1 is cbc.
    PutSetting("algo", "NoSuchCipher");
    PutSetting("mode", "1");
    LoadCover(100, 100);
    Hide(WriteFile(QStringLiteral("a.txt"), NoiseBytes(100)));
    EXPECT_TRUE(LogMessages().contains(QStringLiteral(
        "Cipher: Blowfish, mode cbc (the stored cipher \"NoSuchCipher\" is unknown)")))
        << LogMessages().join(u'\n').toStdString();
}

// The type switched to is kept in the window's state. The first dialog starts on 1, PNG, the user
// switches to 3, and the second starts on 3 even though it is cancelled.
TEST_F(HideRevealTest, SaveDialogStartsOnTheTypeLastSwitchedTo) {
    LoadCover(16, 16);
    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("a")), 3});
    window_->savebClick();
    // An empty name stands for Cancel. The dialog is still recorded with the type it opened on,
    // which is what the test looks at.
    prompter_.SaveAnswers.push_back(SaveAnswer{std::nullopt, 0});
    window_->savebClick();
    const auto saves = prompter_.Of(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].FilterIndex, 1);
    EXPECT_EQ(saves[1].FilterIndex, 3);
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("a.tif"))));
    EXPECT_EQ(window_->State().SaveFilterIndex, 3);
}

// A cover's transparency survives a WebP save; a BMP save says in the log that it is dropped.
TEST_F(HideRevealTest, TransparentCoverKeepsItsAlphaUnlessSavedAsBmp) {
    QImage argb = NoisePicture(20, 10).convertToFormat(QImage::Format_ARGB32);
    // The mask clears the alpha byte of the top row and keeps its colours, so the cover has fully
    // transparent pixels whose colour values can still be compared later.
    for (int x = 0; x < argb.width(); ++x) argb.setPixel(x, 0, argb.pixel(x, 0) & 0x00FFFFFFu);
    const QString cover = PathOf(QStringLiteral("cover.png"));
    ASSERT_TRUE(argb.save(cover, "png"));
    Load(cover);
    // If the loader dropped the transparency, the WebP check below would fail for the wrong
    // reason, so this is settled first.
    ASSERT_FALSE(window_->State().WorkExtras.Alpha.isNull());

    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("out")), 4});
    window_->savebClick();
    EXPECT_EQ(LogMessages().back(),
              QStringLiteral("Saved to ") + PathOf(QStringLiteral("out.webp")));
    QImage webp(PathOf(QStringLiteral("out.webp")), "webp");
    ASSERT_TRUE(webp.hasAlphaChannel());
    // The comparison covers the colours under the transparent pixels as well. A lossy save, or one
    // that blanks hidden colours, would fail it.
    EXPECT_EQ(webp.convertToFormat(QImage::Format_ARGB32), argb);

    prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("out")), 2});
    window_->savebClick();
    // The save is reported first and the note about the lost transparency follows, so the last two
    // messages are compared together.
    EXPECT_EQ(LogMessages().mid(LogMessages().size() - 2),
              QStringList({QStringLiteral("Saved to ") + PathOf(QStringLiteral("out.bmp")),
                           QStringLiteral("BMP has no transparency: the cover's transparent "
                                          "areas are saved opaque")}));
}

// A JPEG written by Qt, stored turned a quarter (orientation 6), with an EXIF segment holding
// the orientation and an Artist tag in one little-endian directory.
QByteArray JpegWithExif(const QImage& stored, const QByteArray& artist) {
    // Qt writes a plain JPEG and the EXIF segment is put in right after its two-byte start marker.
    // The TIFF block inside is built by hand, so its offsets must match the order of the calls
    // below.
    QByteArray plain;
    {
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        stored.save(&buffer, "jpeg", 95);
    }
    const auto put = [](QByteArray& b, std::uint32_t value, int bytes) {
        // The low byte goes first, as the "II" mark promises: 274 in two bytes becomes 0x12, 0x01.
        for (int i = 0; i < bytes; ++i) b.append(static_cast<char>(value >> (8 * i)));
    };
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    QByteArray exif("Exif\0\0II*\0", 10);
    put(exif, 8, 4);  // the first directory
    put(exif, 2, 2);  // two entries
    put(exif, 274, 2);
    put(exif, 3, 2);  // SHORT
    put(exif, 1, 4);
    // The field has four bytes and a SHORT needs two. In little-endian order the value 6 lands in
    // the first two and the rest stays zero.
    put(exif, 6, 4);
    // The terminating zero counts towards the length of an ASCII entry: "Lumvault Tester" has 15
    // letters and is stored as 16 bytes. That is more than the four bytes in the entry, so the
    // entry holds an offset.
    const QByteArray text = artist + '\0';
    put(exif, 315, 2);
    put(exif, 2, 2);  // ASCII
    put(exif, static_cast<std::uint32_t>(text.size()), 4);
    // Offsets count from the "II" mark and not from "Exif". Here that is 8 for the header, 2 for
    // the entry count, 24 for two entries and 4 for the link to the next directory, so the text
    // starts at 38.
    put(exif, 8 + 2 + 2 * 12 + 4, 4);  // right after the directory
    put(exif, 0, 4);                   // no next directory
    exif.append(text);
    QByteArray jpeg = plain.left(2);
    jpeg.append("\xFF\xE1", 2);
    // The segment length includes its own two bytes and, unlike the block inside, is stored high
    // byte first. With the 16-byte text the block has 60 bytes, so the length is 62, written as
    // 0x00, 0x3E.
    const int length = static_cast<int>(exif.size()) + 2;
    jpeg.append(static_cast<char>(length >> 8));
    jpeg.append(static_cast<char>(length & 0xFF));
    jpeg.append(exif);
    jpeg.append(plain.mid(2));
    return jpeg;
}

// Whether a TIFF-structured EXIF block has an Orientation entry (tag 274 of type SHORT).
bool HasOrientationEntry(const QByteArray& exif) {
    // The saved picture may hold its EXIF in either byte order, so the order mark decides which
    // pattern to look for.
    const bool little = exif.startsWith("II");
    // The tag and the type stand next to each other in an entry, so the four bytes can be searched
    // for without walking the directory. 274 is 0x0112 and SHORT is 3.
    const QByteArray entry =
        little ? QByteArray("\x12\x01\x03\x00", 4) : QByteArray("\x01\x12\x00\x03", 4);
    return exif.contains(entry);
}

// The keepmeta setting decides whether a loaded photo's EXIF reaches the saved picture; either
// way the photo loads upright and the saved picture carries no orientation.
TEST_F(HideRevealTest, KeepmetaSettingCarriesTheCoversExifIntoTheSavedPicture) {
    const QImage stored = NoisePicture(12, 8);  // shown 8 wide and 12 high
    const QString cover =
        WriteFile(QStringLiteral("photo.jpg"), JpegWithExif(stored, "Lumvault Tester"));
    // The case without the key must come first. PutSetting adds keys and nothing here takes one
    // away, so "absent" could not be tested after another case.
    const struct {
        const char* Keepmeta;  // null: no such key
        bool Kept;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"7", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keepmeta == nullptr ? "absent" : c.Keepmeta);
        if (c.Keepmeta != nullptr) PutSetting("keepmeta", c.Keepmeta);
        if (window_->State().Unsaved) prompter_.UnsavedAnswers.push_back(SaveChoice::Discard);
        Load(cover);
        // The stored picture is 12 by 8, and orientation 6 swaps the sides. This holds in each
        // case, because turning the photo upright does not depend on keepmeta.
        EXPECT_EQ(window_->State().WorkBitmap.size(), QSize(8, 12));
        EXPECT_EQ(window_->State().WorkExtras.Metadata.IsEmpty(), !c.Kept);

        // The program adds ".png" to the name the dialog returned; an older out.png would be
        // asked about first.
        const QString saved = PathOf(QStringLiteral("out.png"));
        QFile::remove(saved);
        prompter_.SaveAnswers.push_back(SaveAnswer{PathOf(QStringLiteral("out")), 1});
        window_->savebClick();
        LoadOptions options;
        // Metadata is asked for when reading back, whatever the setting was. Otherwise a saved
        // picture that wrongly carried it would look clean.
        options.KeepMetadata = true;
        // The qualified name is needed: inside the test, plain LoadCover means the fixture's
        // helper that loads a noise picture.
        const CoverPicture back = lumvault::LoadCover(saved, options);
        EXPECT_EQ(back.Bitmap.size(), QSize(8, 12));
        const QByteArray& exif = back.Extras.Metadata.Exif;
        EXPECT_EQ(exif.contains("Lumvault Tester"), c.Kept);
        // The pixels are already upright in the saved file, so a leftover orientation would make
        // viewers turn the picture a second time.
        EXPECT_FALSE(HasOrientationEntry(exif));
    }
}

TEST_F(HideRevealTest, CancelledSaveWritesNothing) {
    LoadCover(16, 16);
    const QStringList log = LogLines();
    // The type is switched before the dialog is cancelled, so a cancelled dialog with a changed
    // type must still write no file and no log line.
    prompter_.SaveAnswers.push_back(SaveAnswer{std::nullopt, 3});
    window_->savebClick();
    EXPECT_EQ(LogLines(), log);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);  // cover and settings
}

// ---- Hide --------------------------------------------------------------------------------------

TEST_F(HideRevealTest, TooBigFileIsRefusedBeforeThePassword) {
    // A 100 by 100 picture takes 9976 bytes, the 24 bytes of overhead included. The file of 9960
    // bytes needs 9984, eight too many.
    LoadCover(100, 100);
    const QImage before = window_->State().WorkBitmap;
    prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("big.bin"), NoiseBytes(9960)));
    window_->flashbClick();
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Caption, QStringLiteral("File is too big"));
    EXPECT_EQ(messages[0].Text,
              QStringLiteral("There is not enough space in image data to write such file\r\n"
                             "File is 9984, but i can write 9976"));
    EXPECT_EQ(messages[0].Message, MessageKind::Error);
    // The size is checked before the password is asked for, so the user does not type one in vain,
    // and no password answer is queued.
    EXPECT_TRUE(prompter_.Of(QStringLiteral("password")).empty());
    EXPECT_EQ(window_->State().WorkBitmap, before);
}

TEST_F(HideRevealTest, FileThatJustFitsFillsThePicture) {
    LoadCover(100, 100);
    // 9952 bytes and 24 of overhead make exactly the 9976 the picture can take, so the limit
    // itself is still allowed.
    Hide(WriteFile(QStringLiteral("fits.bin"), NoiseBytes(9952)));
    EXPECT_EQ(LogMessages().back(), QStringLiteral("Wrote: 9976"));
}

TEST_F(HideRevealTest, FileDialogOffersEveryFile) {
    LoadCover(16, 16);
    prompter_.OpenAnswers.push_back(std::nullopt);
    window_->flashbClick();
    const auto opens = prompter_.Of(QStringLiteral("open"));
    // Loading the cover used an open dialog too, so the one for the file to hide is the second.
    ASSERT_EQ(opens.size(), 2u);
    ASSERT_EQ(opens[1].Filters.size(), 1);
    EXPECT_EQ(opens[1].Filters[0].Shown, QStringLiteral("*.*"));
    EXPECT_EQ(opens[1].Filters[0].Patterns, QStringList{QStringLiteral("*")});
    EXPECT_EQ(opens[1].Text, QString()) << "the file name is cleared";
}

TEST_F(HideRevealTest, CancelAtEachHidePromptChangesNothing) {
    LoadCover(64, 64);
    // copy() gives the reference its own pixels, so a write into the work picture cannot change
    // both sides of the comparison below.
    const QImage before = window_->State().WorkBitmap.copy();
    const QStringList log = LogLines();
    const QString file = WriteFile(QStringLiteral("a.txt"), "secret");

    // Two ways out are tried in turn on the same picture: Cancel in the file dialog, then Cancel
    // in the first password box. Neither may leave a trace for the next.
    prompter_.OpenAnswers.push_back(std::nullopt);
    window_->flashbClick();
    prompter_.OpenAnswers.push_back(file);
    prompter_.PasswordAnswers.push_back(std::nullopt);
    window_->flashbClick();

    EXPECT_TRUE(prompter_.Spent());
    EXPECT_EQ(window_->State().WorkBitmap, before);
    EXPECT_EQ(LogLines(), log);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Button("flashb")->text(), QStringLiteral("Flash"));
}

struct PasswordCase {
    const char* Label;
    std::vector<std::optional<QString>> Typed;  // the answers, in order
    // The letters are compared with the captions the prompter recorded, so the string fixes both
    // the number and the order of the boxes.
    const char* Boxes;  // the boxes asked: I "Input password", R "Repeat the password"
    bool Hidden;
    int Refusals;  // error boxes: an empty password, or two that differ
};

TEST_F(HideRevealTest, HidingAsksTwiceAndRefusesEmptyOrDifferentPasswords) {
    const QString a = QStringLiteral("first");
    const QString b = QStringLiteral("other");
    // A refusal starts again at the first box. With first, other, other, other the first pair
    // differs, so the boxes are I, R, I, R and the file is hidden under "other".
    const PasswordCase cases[] = {
        {"Same twice", {a, a}, "IR", true, 0},
        {"Empty, then same twice", {QString(), a, a}, "IIR", true, 1},
        {"Differ, then same twice", {a, b, b, b}, "IRIR", true, 1},
        {"Cancel first", {std::nullopt}, "I", false, 0},
        {"Cancel the repeat", {a, std::nullopt}, "IR", false, 0},
        {"Empty, then cancel", {QString(), std::nullopt}, "II", false, 1},
    };
    const QString file = WriteFile(QStringLiteral("p.txt"), "pass me");
    for (const PasswordCase& test : cases) {
        // Each case needs a window without an unsaved picture, or the case before would bring up
        // the question about discarding it.
        window_ = MakeWindow();
        LoadCover(64, 64);
        // Loading the cover is recorded as well, so the record is cleared after it and before the
        // flow under test.
        prompter_.Prompts.clear();
        const QImage before = window_->State().WorkBitmap.copy();
        prompter_.OpenAnswers.push_back(file);
        for (const auto& typed : test.Typed) prompter_.PasswordAnswers.push_back(typed);
        // The question about saving comes only after a successful hide. In the cancelled cases an
        // answer queued here would be left over.
        if (test.Hidden) prompter_.YesNoAnswers.push_back(false);
        window_->flashbClick();
        EXPECT_TRUE(prompter_.Spent()) << test.Label;
        QString boxes;
        for (const Prompt& password : prompter_.Of(QStringLiteral("password"))) {
            boxes += password.Caption == QStringLiteral("Repeat the password") ? u'R' : u'I';
        }
        EXPECT_EQ(boxes, QString::fromLatin1(test.Boxes)) << test.Label;
        std::size_t refusals = 0;
        // The comparison counts as 0 or 1, so the sum is the number of error boxes; the
        // information box of a successful hide is not counted.
        for (const Prompt& message : Messages()) refusals += message.Message == MessageKind::Error;
        EXPECT_EQ(refusals, static_cast<std::size_t>(test.Refusals)) << test.Label;
        EXPECT_EQ(window_->State().WorkBitmap != before, test.Hidden) << test.Label;
        if (test.Hidden) {
            // The last answer typed is the password that took effect, as both boxes of the final
            // pair agreed. Opening the file with it proves that no earlier, refused entry was
            // used.
            Reveal(PathOf(QStringLiteral("p_back.txt")), test.Typed.back().value());
            EXPECT_EQ(ReadFile(PathOf(QStringLiteral("p_back.txt"))), QByteArray("pass me"))
                << test.Label;
        }
    }
}

TEST_F(HideRevealTest, PasswordBoxStartsWithTheSettingsPassword) {
    PutSetting("password", "5555555555");
    LoadCover(64, 64);
    prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("a.txt"), "x"));
    // Cancel is enough here, because the preset is recorded when the box opens.
    prompter_.PasswordAnswers.push_back(std::nullopt);
    window_->flashbClick();
    EXPECT_EQ(prompter_.Of(QStringLiteral("password")).at(0).Preset, QStringLiteral("5555555555"));
}

// A file gone since the dialog, a FIFO (which would block the window until written to) and a
// folder: each is reported before the password is asked for.
TEST_F(HideRevealTest, UnreadableFileIsReportedAndChangesNothing) {
    LoadCover(64, 64);
    const QImage before = window_->State().WorkBitmap.copy();
    // Mode 0600 lets the test's own user open the FIFO, so it is refused for being a FIFO and not
    // for lack of permission.
    ASSERT_EQ(::mkfifo(PathOf(QStringLiteral("fifo")).toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(PathOf(QStringLiteral("folder"))));
    for (const QString& name :
         {QStringLiteral("vanished.txt"), QStringLiteral("fifo"), QStringLiteral("folder")}) {
        SCOPED_TRACE(name.toStdString());
        // The record is cleared for each name, so the single message expected below belongs to
        // this name.
        prompter_.Prompts.clear();
        prompter_.OpenAnswers.push_back(PathOf(name));
        window_->flashbClick();
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].Message, MessageKind::Error);
        EXPECT_EQ(messages[0].Caption, QStringLiteral("Lumvault"));
        // The message must name the file, as its caption is just the program's name and would not
        // tell the user what went wrong.
        EXPECT_TRUE(messages[0].Text.contains(name)) << messages[0].Text.toStdString();
        EXPECT_EQ(window_->State().WorkBitmap, before);
        EXPECT_TRUE(Button("flashb")->isEnabled());
    }
}

// The classic container stores a short upper-case name. "quarterly report.docx" keeps six letters
// and gets "~1", and its extension is cut to three letters: QUARTE~1.DOC.
TEST_F(HideRevealTest, LongNameIsStoredAsItsShortAlias) {
    LoadCover(64, 64);
    Hide(WriteFile(QStringLiteral("quarterly report.docx"), "abc"));
    EXPECT_EQ(LogMessages().value(3), QStringLiteral("Flashing QUARTE~1.DOC"));
    // The stored name is a suggestion only. The file is written under the name the user picks,
    // here with its long extension.
    Reveal(PathOf(QStringLiteral("back.docx")));
    const auto saves = prompter_.Of(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Text, QStringLiteral("restored_QUARTE~1.DOC"));
    EXPECT_EQ(saves[0].Filters[0].Shown, QStringLiteral("*.DOC"));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("back.docx"))), QByteArray("abc"));
}

TEST_F(HideRevealTest, ViewShowsTheChangedPicture) {
    LoadCover(64, 64);
    Hide(WriteFile(QStringLiteral("a.bin"), NoiseBytes(1000)));
    // The view and the state are compared directly, so a view that kept the picture from before
    // the Flash would be noticed.
    EXPECT_EQ(window_->findChild<PictureView*>(QStringLiteral("Image"))->Picture(),
              window_->State().WorkBitmap);
}

// ---- Reveal ------------------------------------------------------------------------------------

// Without a classic header the picture may be sealed, which only a password tells; a picture
// too small for the sealed container says so without asking.
TEST_F(HideRevealTest, PictureWithoutContainerSaysSo) {
    struct Case {
        int Size;
        bool AsksPassword;
        const char* Text;
    };
    // At 64 by 64 a sealed file could be there, so the password is asked for. At 20 by 20 there is
    // no room for one, and the answer comes at once with another text.
    for (const Case& c : {Case{64, true, "No hidden file found for this password."},
                          Case{20, false, "No hidden data found!"}}) {
        SCOPED_TRACE(c.Size);
        window_ = MakeWindow();
        LoadCover(c.Size, c.Size);
        prompter_.Prompts.clear();
        if (c.AsksPassword) prompter_.PasswordAnswers.push_back(kPassword);
        window_->catchbClick();
        EXPECT_TRUE(prompter_.Spent());
        EXPECT_EQ(prompter_.Of(QStringLiteral("password")).size(), c.AsksPassword ? 1u : 0u);
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        // Finding nothing is an ordinary answer and not an error, so the box is of the plain kind.
        EXPECT_EQ(messages[0].Message, MessageKind::Plain);
        EXPECT_EQ(messages[0].Caption, QStringLiteral("Lumvault"));
        EXPECT_EQ(messages[0].Text, QString::fromLatin1(c.Text));
        EXPECT_TRUE(prompter_.Of(QStringLiteral("save")).empty());
        EXPECT_EQ(Button("catchb")->text(), QStringLiteral("Catch"));
    }
}

TEST_F(HideRevealTest, NoSaveLeavesTheFileInMemoryForReveal) {
    LoadCover(80, 60);
    const QByteArray secret = NoiseBytes(3000, 9);
    // Hide() answers No to saving, so the changed picture exists only in the window, and Reveal
    // must read that one and not the cover on disk.
    Hide(WriteFile(QStringLiteral("data.bin"), secret));
    const QString target = PathOf(QStringLiteral("out.bin"));
    Reveal(target);
    EXPECT_EQ(ReadFile(target), secret);
}

TEST_F(HideRevealTest, CancelAtEachRevealPromptWritesNothing) {
    LoadCover(64, 64);
    Hide(WriteFile(QStringLiteral("a.txt"), "secret"));
    const QStringList log = LogLines();
    const QString target = PathOf(QStringLiteral("restored.txt"));

    // A classic header is readable without a password, so the target is asked for first.
    // Cancelling there must end the flow before any password box.
    prompter_.SaveAnswers.push_back(SaveAnswer{std::nullopt, 0});
    window_->catchbClick();
    EXPECT_EQ(prompter_.Of(QStringLiteral("password")).size(), 2u)
        << "the hide's two; none after Cancel";

    // This time the target is given and the password box is cancelled. The chosen file must not be
    // created, not even empty.
    prompter_.SaveAnswers.push_back(SaveAnswer{target, 0});
    prompter_.PasswordAnswers.push_back(std::nullopt);
    window_->catchbClick();

    EXPECT_TRUE(prompter_.Spent());
    EXPECT_FALSE(QFile::exists(target));
    // The lines are compared with those from after the hide, so neither cancelled attempt may log
    // anything.
    EXPECT_EQ(LogLines(), log);
    EXPECT_EQ(Messages().size(), 1u);  // only the hide's own
    EXPECT_EQ(Button("catchb")->text(), QStringLiteral("Catch"));
}

TEST_F(HideRevealTest, WrongPasswordIsReportedAndLeavesNoFile) {
    LoadCover(64, 64);
    Hide(WriteFile(QStringLiteral("a.txt"), "secret text"));
    const QString target = PathOf(QStringLiteral("restored.txt"));
    prompter_.YesNoAnswers.push_back(true);  // search the other settings: none matches either
    Reveal(target, QStringLiteral("not the password"));
    EXPECT_TRUE(prompter_.Spent());
    EXPECT_FALSE(QFile::exists(target));
    const auto last = Messages().back();
    EXPECT_EQ(last.Message, MessageKind::Error);
    EXPECT_TRUE(last.Text.contains(QStringLiteral("password")));
    // "File cached!" belongs to a successful reveal and must not show up before the password has
    // proved right.
    EXPECT_FALSE(LogMessages().contains(QStringLiteral("File cached!")));
    // Hidden files are listed too, so a temporary file with a leading dot would also be counted.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << "cover, settings, hidden file; no temporary file";
}

TEST_F(HideRevealTest, WrongCipherOrModeIsReportedToo) {
    LoadCover(64, 64);
    Hide(WriteFile(QStringLiteral("a.txt"), "secret text"));
    CipherNameList names;
    ListCipherNames(names);
    // The test needs a second cipher to reveal with, and names[1] would not exist in a shorter
    // list.
    ASSERT_GE(names.size(), 2u);
    // Declining the search keeps the answer the settings give.
    PutSetting("algo", names[1].first);
    prompter_.YesNoAnswers.push_back(false);
    Reveal(PathOf(QStringLiteral("r1.txt")));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("r1.txt"))));
    // The cipher goes back to Gost, so the second attempt differs from the hide in the mode alone:
    // 1 for cbc against the default cts.
    PutSetting("algo", "Gost");
    PutSetting("mode", "1");
    prompter_.YesNoAnswers.push_back(false);
    Reveal(PathOf(QStringLiteral("r2.txt")));
    EXPECT_TRUE(prompter_.Spent());
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("r2.txt"))));
    EXPECT_EQ(Messages().back().Message, MessageKind::Error);
}

// Hidden with a seed, cipher and mode that are none of the defaults, revealed with the defaults.
TEST_F(HideRevealTest, TheSearchFindsTheSettingsAPictureWasHiddenWith) {
    // Each number from 0 to 7 stands here once. The settings file holds the packed number, while
    // the log line below lists the eight values in this order.
    constexpr BitSeed kSeed = {3, 1, 4, 0, 5, 2, 7, 6};
    PutSetting("seed", std::to_string(PackBitSeed(kSeed)));
    PutSetting("algo", "Rijndael");
    PutSetting("mode", "1");
    // The window is made again after the settings are written, so it starts with this seed and not
    // with the one SetUp's window had.
    window_ = MakeWindow();
    LoadCover(64, 64);
    const QByteArray secret = NoiseBytes(900, 6);
    const QString saved = PathOf(QStringLiteral("other.bmp"));
    prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("notes.txt"), secret));
    prompter_.PasswordAnswers.push_back(kPassword);
    prompter_.PasswordAnswers.push_back(kPassword);  // asked twice when hiding
    prompter_.YesNoAnswers.push_back(true);
    prompter_.SaveAnswers.push_back(SaveAnswer{saved, 0});
    window_->flashbClick();
    // The picture was saved, so closing must go through without a question. A refused close would
    // mean that the program still sees unsaved work.
    ASSERT_TRUE(window_->close());
    PutSetting("seed", std::to_string(PackBitSeed(DefaultBitSeed)));
    PutSetting("algo", "Gost");
    PutSetting("mode", "0");
    const QString found =
        QStringLiteral("Found: seed 3,1,4,0,5,2,7,6  magic 218893578  cipher Rijndael  mode cbc");

    struct Case {
        const char* Label;
        bool Search;
        bool MakeCurrent;
    } cases[] = {
        {"declined", false, false}, {"kept once", true, false}, {"made current", true, true}};
    // The order matters: the last case stores the settings it found, so a case after it would no
    // longer start from the defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        window_ = MakeWindow();
        Load(saved);
        prompter_.Prompts.clear();
        const QString target = PathOf(QStringLiteral("back.txt"));
        QFile::remove(target);
        // The password first: the sealed container is tried before the search.
        prompter_.PasswordAnswers.push_back(kPassword);
        // Both questions take their answers from the same queue. The one about searching comes
        // first, the one about keeping the found settings after the file is restored.
        prompter_.YesNoAnswers.push_back(c.Search);
        if (c.Search) {
            prompter_.SaveAnswers.push_back(SaveAnswer{target, 0});
            prompter_.YesNoAnswers.push_back(c.MakeCurrent);
        }
        window_->catchbClick();
        EXPECT_TRUE(prompter_.Spent());
        const auto questions = prompter_.Of(QStringLiteral("yesno"));
        ASSERT_FALSE(questions.empty());
        EXPECT_EQ(questions[0].Text,
                  QStringLiteral("No file opens with this password under the current settings: "
                                 "the password may be wrong.\r\nSearch the other settings? This "
                                 "can take a while for a large file."));
        if (!c.Search) {
            // A declined search ends like a picture that holds nothing, and no target is asked
            // for.
            EXPECT_EQ(Messages().back().Text, QStringLiteral("No hidden data found!"));
            EXPECT_FALSE(QFile::exists(target));
            continue;
        }
        EXPECT_EQ(prompter_.Of(QStringLiteral("save"))[0].Text,
                  QStringLiteral("restored_notes.txt"));
        EXPECT_EQ(ReadFile(target), secret);
        EXPECT_TRUE(LogMessages().contains(QStringLiteral("Decoded and verified.")));
        EXPECT_TRUE(LogMessages().contains(found)) << LogMessages().join(u'\n').toStdString();
        // A file can be restored without touching the settings. The window's seed and the stored
        // cipher change only if the user agrees, so both are checked against the same flag.
        EXPECT_EQ(window_->State().Seed == kSeed, c.MakeCurrent);
        EXPECT_EQ(SettingsLines().contains(QStringLiteral("algo=Rijndael")), c.MakeCurrent);
    }
    // The last case made Rijndael and cbc current, so cipher and mode are put back before the
    // wrong password is tried.
    PutSetting("algo", "Gost");
    PutSetting("mode", "0");
    // A wrong password ends as before the search: the error, and no file.
    window_ = MakeWindow();
    Load(saved);
    const QString target = PathOf(QStringLiteral("wrong.txt"));
    // The search is accepted this time. It tries the other settings with the wrong password, finds
    // no match and must end in the error.
    prompter_.YesNoAnswers.push_back(true);
    Reveal(target, QStringLiteral("not the password"));
    EXPECT_TRUE(prompter_.Spent());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(Messages().back().Message, MessageKind::Error);
    EXPECT_EQ(Messages().back().Caption, QStringLiteral("Wrong password"));
}

TEST_F(HideRevealTest, ContainerWithoutCheckMaybeDecodes) {
    LoadCover(64, 64);
    const QByteArray secret = NoiseBytes(700, 4);
    const QString file = WriteFile(QStringLiteral("old.bin"), secret);
    // A container as a writer without the check stores it: bytes 17..19 zero.
    ContainerSettings settings;
    // The container is built and embedded by hand, because Flash itself would store the check. The
    // settings are the defaults, which the window also uses when it reveals.
    PreparedContainer prepared =
        PrepareContainer(file.toStdString(), kPassword.toStdString(), settings, manager_);
    prepared.Bytes[17] = prepared.Bytes[18] = prepared.Bytes[19] = 0;
    QImage picture = window_->State().WorkBitmap;
    // The seed must be the one the window will read with, otherwise the header would not be found
    // and the test would end in a search.
    EmbedContainer(RowsOf(picture), prepared.Bytes.data(), prepared.Bytes.size(), settings.Seed);
    window_ = MakeWindow();
    // The altered picture goes through a file and a fresh window, so nothing from the earlier one
    // can help the reveal.
    Load(WriteBmp(QStringLiteral("old.bmp"), picture));

    const QString target = PathOf(QStringLiteral("old_back.bin"));
    Reveal(target);
    EXPECT_EQ(ReadFile(target), secret);
    // Without the check the program cannot know whether the password was right. It still restores
    // the file, but logs "Maybe decoded..." where it would otherwise say "Decoded and verified."
    EXPECT_EQ(
        LogMessages().mid(3),
        QStringList({QStringLiteral("File cached!"), QStringLiteral("Need decoding..."),
                     QStringLiteral("Maybe decoded..."), QStringLiteral("Restored to ") + target}));
}

TEST_F(HideRevealTest, EmptyFileComesBackEmpty) {
    LoadCover(32, 32);
    Hide(WriteFile(QStringLiteral("empty.txt"), QByteArray()));
    // With no file bytes to carry, the 24 bytes of overhead are what remains.
    EXPECT_EQ(LogMessages().back(), QStringLiteral("Wrote: 24"));
    const QString target = PathOf(QStringLiteral("empty_back.txt"));
    Reveal(target);
    // ReadFile returns the same for a missing and an empty file, so existence and size are checked
    // separately.
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

TEST_F(HideRevealTest, NameWithoutExtensionListsEveryFile) {
    LoadCover(32, 32);
    Hide(WriteFile(QStringLiteral("README"), "read me"));
    Reveal(PathOf(QStringLiteral("back")));
    const auto saves = prompter_.Of(QStringLiteral("save"));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Text, QStringLiteral("restored_README"));
    // With no extension to build a filter from, the list falls back to a pattern that shows any
    // file.
    EXPECT_EQ(saves[0].Filters[0].Shown, QStringLiteral("*"));
    EXPECT_EQ(saves[0].Filters[0].Patterns, QStringList{QStringLiteral("*")});
}

TEST_F(HideRevealTest, EcbModeCarriesWholeBlocksAndRestoresTheFile) {
    PutSetting("mode", "4");
    LoadCover(80, 80);
    const QByteArray secret = NoiseBytes(3001, 5);
    Hide(WriteFile(QStringLiteral("odd.bin"), secret));
    // 4120 less the 24 bytes of overhead is 4096, so this mode carries more than the 3001 bytes of
    // the file. The comparison below shows that the extra bytes are cut off again.
    EXPECT_EQ(LogMessages().back(), QStringLiteral("Wrote: 4120"));
    const QString target = PathOf(QStringLiteral("odd_back.bin"));
    Reveal(target);
    EXPECT_EQ(ReadFile(target), secret);
}

TEST_F(HideRevealTest, ModeOutsideTheListIsTakenAsCts) {
    PutSetting("mode", "9");
    LoadCover(64, 64);
    const QByteArray secret("nine is not a mode");
    Hide(WriteFile(QStringLiteral("m.txt"), secret));
    // Hidden under 9 and revealed under 0: this can be verified only if both numbers led to the
    // same mode.
    PutSetting("mode", "0");
    const QString target = PathOf(QStringLiteral("m_back.txt"));
    Reveal(target);
    EXPECT_EQ(ReadFile(target), secret);
    // The last message names the restored file, so the one before it tells how the decoding went.
    EXPECT_EQ(LogMessages().value(LogMessages().size() - 2),
              QStringLiteral("Decoded and verified."));
}

TEST_F(HideRevealTest, EveryOfferedCipherRoundTrips) {
    LoadCover(80, 80);
    CipherNameList names;
    ListCipherNames(names);
    const QByteArray secret = NoiseBytes(777, 11);
    const QString file = WriteFile(QStringLiteral("c.bin"), secret);
    // Every cipher in the default mode and in cmECB, whose carried length differs; the other
    // modes once.
    std::vector<std::pair<std::string, const char*>> runs;
    // This makes two runs for each cipher, and the line after it adds three for Gost, so a newly
    // registered cipher is covered without a change here.
    for (const auto& [name, cipherClass] : names) {
        runs.emplace_back(name, "0");
        runs.emplace_back(name, "4");
    }
    for (const char* mode : {"1", "2", "3"}) runs.emplace_back("Gost", mode);
    for (const auto& [name, mode] : runs) {
        PutSetting("algo", name);
        PutSetting("mode", mode);
        // The runs share one picture. Hide() discards the unsaved result of the run before, and
        // each reveal must find the newest file.
        Hide(file);
        const QString target = PathOf(QStringLiteral("c_back.bin"));
        Reveal(target);
        EXPECT_EQ(ReadFile(target), secret) << name << " mode " << mode;
        EXPECT_EQ(LogMessages().value(LogMessages().size() - 2),
                  QStringLiteral("Decoded and verified."))
            << name;
        // Without this a run that wrote nothing could pass on the file left by the run before.
        QFile::remove(target);
    }
}

TEST_F(HideRevealTest, ChangedMagicFindsNothing) {
    LoadCover(64, 64);
    const QString saved = PathOf(QStringLiteral("hidden.bmp"));
    prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("a.txt"), "abc"));
    prompter_.PasswordAnswers.push_back(kPassword);
    prompter_.PasswordAnswers.push_back(kPassword);
    prompter_.YesNoAnswers.push_back(true);
    prompter_.SaveAnswers.push_back(SaveAnswer{saved, 0});
    window_->flashbClick();
    // The window is closed before the magic is changed, so the next one starts with the new value
    // and reads the picture from disk.
    ASSERT_TRUE(window_->close());
    PutSetting("magic", "12345");
    window_ = MakeWindow();
    Load(saved);
    // No header with this magic under any seed: the picture could be sealed.
    prompter_.PasswordAnswers.push_back(kPassword);
    window_->catchbClick();
    // The file is there, but its header carries the old magic. The program cannot tell this from
    // an empty picture and gives the same answer.
    EXPECT_EQ(Messages().back().Text, QStringLiteral("No hidden file found for this password."));
    EXPECT_TRUE(prompter_.Spent());
}

TEST_F(HideRevealTest, RestoreIntoAMissingFolderIsReported) {
    LoadCover(64, 64);
    Hide(WriteFile(QStringLiteral("a.txt"), "abc"));
    const QString target = PathOf(QStringLiteral("no/such/folder/a.txt"));
    // The file decodes correctly and the failure comes when it is written. The missing folders are
    // not created, and the log must not report success.
    Reveal(target);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(Messages().back().Message, MessageKind::Error);
    EXPECT_FALSE(LogMessages().contains(QStringLiteral("File cached!")));
}

// ---- The sealed container ---------------------------------------------------------------------

// Flash in the sealed container, then Catch with the classic settings in force: the file comes
// back under its full name and with its time; a wrong password reads like a picture without data.
TEST_F(HideRevealTest, SealedHideAndRevealRoundTrip) {
    // SetUp chose the classic format, so it is overridden here and the window is made again.
    PutSetting("format", "sealed");
    window_ = MakeWindow();
    LoadCover(240, 180);
    const QByteArray secret = NoiseBytes(2500, 11);
    // Accents, a dash and Japanese letters would not fit a short alias, so this shows that the
    // sealed container keeps the name as it is.
    const QString name = QStringLiteral("Ünïcödé notes – 日本.txt");
    const QString file = WriteFile(name, secret);
    // A whole number of seconds, far from the present, cannot be mistaken for the time at which
    // the restored file is written.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1234567890);
    {
        QFile touch(file);
        // The time can only be set on an open file. ReadWrite keeps the contents, where WriteOnly
        // would empty the file.
        ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touch.setFileTime(time, QFileDevice::FileModificationTime));
    }
    Hide(file);
    EXPECT_TRUE(prompter_.Spent());
    // The sealed container reports the file's own 2500 bytes, while the classic one adds 24 to its
    // figure.
    EXPECT_EQ(LogMessages().mid(3), QStringList({QStringLiteral("Flashing %1 (sealed)").arg(name),
                                                 QStringLiteral("Wrote: 2500")}));
    PutSetting("format", "classic");

    // The password first (no classic header), then where to write the file.
    prompter_.Prompts.clear();
    const QString target = PathOf(QStringLiteral("restored.txt"));
    Reveal(target);
    EXPECT_TRUE(prompter_.Spent());
    ASSERT_GE(prompter_.Prompts.size(), 2u);
    // The order is the reverse of the classic one: the name is inside the sealed part, so it can
    // be offered only after the password has opened it.
    EXPECT_EQ(prompter_.Prompts[0].Kind, QStringLiteral("password"));
    EXPECT_EQ(prompter_.Prompts[1].Kind, QStringLiteral("save"));
    EXPECT_EQ(prompter_.Prompts[1].Text, name) << "the full name is offered";
    ASSERT_EQ(prompter_.Prompts[1].Filters.size(), 1);
    EXPECT_EQ(prompter_.Prompts[1].Filters[0].Shown, QStringLiteral("*.txt"));
    EXPECT_EQ(ReadFile(target), secret);
    // The restored file gets the time stored with it and not the time of writing.
    EXPECT_EQ(QFileInfo(target).lastModified(), time);
    EXPECT_EQ(LogMessages().mid(LogMessages().size() - 2),
              QStringList({QStringLiteral("Decoded and verified."),
                           QStringLiteral("Restored to ") + target}));
    EXPECT_EQ(Messages().back().Caption, QStringLiteral("File was cached"));

    // A wrong password: the same answer as for a picture holding nothing, and no file.
    const QString wrong = PathOf(QStringLiteral("wrong.txt"));
    // No target is queued, as a wrong password must end the flow before the save dialog.
    prompter_.PasswordAnswers.push_back(QStringLiteral("not the password"));
    window_->catchbClick();
    EXPECT_TRUE(prompter_.Spent());
    EXPECT_EQ(Messages().back().Text, QStringLiteral("No hidden file found for this password."));
    // The answer is plain and not an error, so it does not reveal that the picture holds
    // something.
    EXPECT_EQ(Messages().back().Message, MessageKind::Plain);
    EXPECT_FALSE(QFile::exists(wrong));
}

// The sealed container takes no seed: a stored seed that no classic hide accepts does not stop it.
TEST_F(HideRevealTest, SealedHideTakesNoSeedAndRefusesAFileTooBig) {
    PutSetting("format", "sealed");
    PutSetting("seed", "0");
    window_ = MakeWindow();
    LoadCover(64, 64);  // 392 bytes sealed
    // One byte more than the 392 that fit, to test the limit exactly. The message compares the
    // file's bare size, with no overhead added.
    prompter_.OpenAnswers.push_back(WriteFile(QStringLiteral("big.bin"), NoiseBytes(393)));
    window_->flashbClick();
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().Caption, QStringLiteral("File is too big"));
    EXPECT_EQ(Messages().back().Text,
              QStringLiteral("There is not enough space in image data to write such file\r\n"
                             "File is 393, but i can write 392 sealed"));
    EXPECT_TRUE(prompter_.Of(QStringLiteral("password")).empty());
    // The largest file that fits must go in, even with the stored seed of 0.
    Hide(WriteFile(QStringLiteral("fits.bin"), NoiseBytes(392)));
    EXPECT_EQ(LogMessages().back(), QStringLiteral("Wrote: 392"));
    // Above the safe rate the log says so.
    EXPECT_EQ(LogMessages().filter(QStringLiteral("may be found by steganalysis")).size(), 1);
}

}  // namespace
}  // namespace lumvault::testing
