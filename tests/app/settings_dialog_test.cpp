// SPDX-License-Identifier: GPL-2.0-or-later
// The settings dialog: what it shows, what it refuses and what it chooses, stored as the window
// stores it.
#include "app/settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "crypto/cipher_mode.h"
#include "crypto/cipher_registry.h"
#include "flows/stored_choices.h"
#include "picture/tiff/tiff_compressions.h"
#include "settings/cfg.h"
#include "settings/hiding_containers.h"
#include "settings/stored_settings.h"

namespace lumvault::testing {
namespace {

// Plays the window's part around the dialog. Open builds a TForm2 from the settings file plus
// seed_ and magic_, the test edits its widgets, and ClickSave carries an accepted choice back into
// those members and the file. A second Open therefore sees what the first one saved.
class SettingsDialogTest : public AppTest {
  protected:
    // Opened as the window opens it: on the stored settings and the seed and magic in force.
    std::unique_ptr<TForm2> Open() {
        // The file is read anew at each call, so settings must be put in place before Open. Seed
        // and magic are then replaced by the members, whatever the file says about them.
        StoredSettings shown = StoredSettings::Read(SettingsPath());
        shown.Seed = PackBitSeed(seed_);
        shown.Magic = magic_;
        return std::make_unique<TForm2>(prompter_, shown);
    }
    // Widgets are looked up by object name, so renaming one in the dialog breaks these tests at
    // run time and not at compile time.
    static QLineEdit* Edit(TForm2& dialog, const QString& name) {
        auto* edit = dialog.findChild<QLineEdit*>(name);
        EXPECT_NE(edit, nullptr) << name.toStdString();
        return edit;
    }
    // The seed, magic, cipher and mode can be edited only for the classic container.
    void UseClassicContainer() const { PutSetting("format", "classic"); }
    static QComboBox* List(TForm2& dialog, const char* name) {
        auto* list = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
        EXPECT_NE(list, nullptr) << name;
        return list;
    }
    // Needs eight entries: entries[0] goes to Edit1 and entries[7] to Edit8.
    static void TypeSeed(TForm2& dialog, const QStringList& entries) {
        for (int n = 0; n < 8; ++n)
            Edit(dialog, QStringLiteral("Edit%1").arg(n + 1))->setText(entries[n]);
    }
    static QCheckBox* KeepMetadataBox(TForm2& dialog) {
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("CBKeepMeta"));
        EXPECT_NE(box, nullptr);
        return box;
    }
    // Save, and what the window does with an accepted choice: takes the seed and magic and
    // stores the rest.
    void ClickSave(TForm2& dialog) {
        // click() runs the button's handler before it returns, so the result can be read on the
        // next line.
        dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        // After a refusal the members and the file stay as they were, which the refusal tests
        // check.
        if (dialog.result() != QDialog::Accepted) return;
        seed_ = StoredBitSeed(dialog.Chosen());
        magic_ = dialog.Chosen().Magic;
        TCFG cfg(SettingsPath());
        dialog.Chosen().WriteDialogChoices(cfg);
        cfg.Commit();
    }

    // The values in force at the start of each test. The magic 218893578 is $0D0C0D0A in
    // hexadecimal, a spelling the magic test also types.
    BitSeed seed_ = DefaultBitSeed;
    std::int32_t magic_ = 218893578;
};

const QStringList kIdentity = {"0", "1", "2", "3", "4", "5", "6", "7"};

TEST_F(SettingsDialogTest, FreshInstallationShowsTheBuiltInValues) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose bit seed"));
    EXPECT_EQ(dialog->size(), QSize(308, 329));
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(Edit(*dialog, QStringLiteral("Edit%1").arg(n + 1))->text(),
                  QString::number(DefaultBitSeed[n]));
    }
    EXPECT_EQ(Edit(*dialog, QStringLiteral("magic"))->text(), QStringLiteral("218893578"));
    CipherNameList names;
    ListCipherNames(names);
    QComboBox* ciphers = List(*dialog, "CBCipher");
    // Fatal on purpose: the loop below needs one list entry for each registered cipher, and the
    // order must match too.
    ASSERT_EQ(ciphers->count(), static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ciphers->itemText(static_cast<int>(i)), QString::fromStdString(names[i].first));
    }
    EXPECT_EQ(ciphers->currentText(), QStringLiteral("Gost"));
    EXPECT_FALSE(ciphers->isEditable());
    QComboBox* modes = List(*dialog, "CBCipherMode");
    EXPECT_EQ(modes->currentText(), QStringLiteral("cmCTS"));
    // Modes are stored by their place in this list, so the first and last entries are pinned: 0 is
    // cmCTS and 4 is cmECB.
    EXPECT_EQ(modes->count(), 5);
    EXPECT_EQ(modes->itemText(4), QStringLiteral("cmECB"));
    QComboBox* compressions = List(*dialog, "CBCompression");
    EXPECT_EQ(compressions->currentText(), QStringLiteral("LZW"));
    EXPECT_EQ(compressions->itemText(3), QStringLiteral("PIXAR"));
    EXPECT_FALSE(KeepMetadataBox(*dialog)->isChecked());
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->text(),
              QStringLiteral("Save"));
}

TEST_F(SettingsDialogTest, SaveWritesTheFiveKeysInSortedOrder) {
    auto dialog = Open();
    ClickSave(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Compares the whole file, so an extra line fails as well as a missing one. The untouched
    // defaults for the container and the metadata box must add no line of their own.
    EXPECT_EQ(SettingsLines(),
              QStringList({QStringLiteral("algo=Gost"), QStringLiteral("magic=218893578"),
                           QStringLiteral("mode=0"),
                           QStringLiteral("seed=%1").arg(PackBitSeed(DefaultBitSeed)),
                           QStringLiteral("tiff=0")}));
}

TEST_F(SettingsDialogTest, SaveTakesEveryField) {
    // Must come before Open, which reads the container from the file. With the sealed one chosen,
    // the seed and magic typed below would not be taken.
    UseClassicContainer();
    auto dialog = Open();
    TypeSeed(*dialog, {"7", "6", "5", "4", "3", "2", "1", "0"});
    // The lowest 32-bit value, so a parser that reads the digits as a positive int before applying
    // the sign would overflow here.
    Edit(*dialog, QStringLiteral("magic"))->setText(QStringLiteral("-2147483648"));
    List(*dialog, "CBCipher")->setCurrentIndex(1);
    List(*dialog, "CBCipherMode")->setCurrentIndex(4);
    List(*dialog, "CBCompression")->setCurrentIndex(3);
    // The name is read from the list because entry 1 depends on the cipher registry. The file
    // stores the cipher by name, but mode and compression by index, hence mode=4 and tiff=3.
    const QString cipher = List(*dialog, "CBCipher")->currentText();
    ClickSave(*dialog);
    const BitSeed reversed = {7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(seed_, reversed);
    EXPECT_EQ(magic_, INT32_MIN);
    EXPECT_EQ(SettingsLines(),
              QStringList({QStringLiteral("algo=") + cipher, QStringLiteral("format=classic"),
                           QStringLiteral("magic=-2147483648"), QStringLiteral("mode=4"),
                           QStringLiteral("seed=%1").arg(PackBitSeed(reversed)),
                           QStringLiteral("tiff=3")}));
}

// Stored is the seed in force after the click, so for a refused entry it is the default that was
// there before.
struct SeedCase {
    QStringList Typed;
    bool Accepted;
    BitSeed Stored;
};

TEST_F(SettingsDialogTest, SeedMustBeAPermutationOfZeroToSeven) {
    UseClassicContainer();
    // Text that is no number counts as 0. "x" is refused because the next box already holds 0,
    // while an empty first box supplies the one missing 0 and passes. A leading space or plus sign
    // does no harm, and $ marks hexadecimal: $103 is 259, whose low 8 bits are 3.
    const SeedCase cases[] = {
        {kIdentity, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        // Integers are cut to their low 8 bits: 256 is 0, $103 is 3.
        {{"256", "1", "2", "$103", "4", "5", "6", "7"}, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{" 7", "+6", "5", "4", "3", "2", "1", "0"}, true, {7, 6, 5, 4, 3, 2, 1, 0}},
        // Refused: a repeat, -1 (255), 8, letters (0, a repeat), empty text.
        {{"0", "0", "2", "3", "4", "5", "6", "7"}, false, DefaultBitSeed},
        {{"-1", "1", "2", "3", "4", "5", "6", "7"}, false, DefaultBitSeed},
        {{"8", "1", "2", "3", "4", "5", "6", "7"}, false, DefaultBitSeed},
        {{"x", "0", "2", "3", "4", "5", "6", "7"}, false, DefaultBitSeed},
        {{"", "1", "2", "3", "4", "5", "6", "7"}, true, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const SeedCase& test : cases) {
        // An accepted case changes the seed, the magic and the file, so all of them and the
        // recorded prompts are reset before the next case.
        seed_ = DefaultBitSeed;
        magic_ = 218893578;
        prompter_.Prompts.clear();
        QFile::remove(PathOf(QStringLiteral("lumvault.seed")));
        UseClassicContainer();
        auto dialog = Open();
        // Shown so that visibility tells the outcomes apart: an accepted dialog hides itself, a
        // refused one stays open.
        dialog->show();
        TypeSeed(*dialog, test.Typed);
        // 99 is a valid magic in every case. If the seed is refused the magic must stay 218893578,
        // so a save takes both values or neither.
        Edit(*dialog, QStringLiteral("magic"))->setText(QStringLiteral("99"));
        ClickSave(*dialog);
        const std::string label = test.Typed.join(u',').toStdString();
        EXPECT_EQ(seed_, test.Stored) << label;
        if (test.Accepted) {
            EXPECT_EQ(magic_, 99) << label;
            EXPECT_FALSE(dialog->isVisible()) << label;
            EXPECT_TRUE(prompter_.Prompts.empty()) << label;
        } else {
            EXPECT_EQ(magic_, 218893578) << label;
            EXPECT_TRUE(dialog->isVisible()) << label << ": the dialog stays open";
            // Fatal, because the next lines read the first prompt. One refusal must give exactly
            // one message.
            ASSERT_EQ(prompter_.Prompts.size(), 1u) << label;
            EXPECT_EQ(prompter_.Prompts[0].Message, MessageKind::Error);
            EXPECT_TRUE(prompter_.Prompts[0].Text.contains(QStringLiteral("0 to 7")));
            // Just the line the test put there itself: a refused save must not write part of the
            // choice.
            EXPECT_EQ(SettingsLines(), QStringList{QStringLiteral("format=classic")})
                << label << ": nothing written";
        }
        // A refused dialog is still on screen and has to go before the next case opens its own.
        dialog->close();
    }
}

struct MagicCase {
    const char* Typed;
    std::optional<std::int32_t> Stored;  // nothing: refused, the dialog stays open
};

TEST_F(SettingsDialogTest, MagicTakesAnySigned32BitNumberAndRefusesOtherText) {
    UseClassicContainer();
    // Decimal text must fit a signed 32-bit number, so 2147483648 is one too many. Hexadecimal is
    // taken as a 32-bit pattern: $FFFFFFFF becomes -1, while $100000000 needs 33 bits and is
    // refused. Unlike the seed boxes, empty text and "12x" are refused here and not read as a
    // number.
    const MagicCase cases[] = {
        {"218893578", 218893578},     {"-1", -1},
        {"2147483647", INT32_MAX},    {"-2147483648", INT32_MIN},
        {"$0D0C0D0A", 218893578},     {"$FFFFFFFF", -1},
        {"abc", std::nullopt},        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt}, {"12x", std::nullopt},
        {"", std::nullopt},
    };
    for (const MagicCase& test : cases) {
        // 7 is not the result of any case, so an unchanged magic cannot be mistaken for an
        // accepted one.
        magic_ = 7;
        prompter_.Prompts.clear();
        QFile::remove(PathOf(QStringLiteral("lumvault.seed")));
        UseClassicContainer();
        auto dialog = Open();
        dialog->show();
        Edit(*dialog, QStringLiteral("magic"))->setText(QString::fromLatin1(test.Typed));
        ClickSave(*dialog);
        // Tests whether a value is expected at all, not whether it is zero.
        if (test.Stored) {
            EXPECT_EQ(magic_, *test.Stored) << test.Typed;
            EXPECT_TRUE(prompter_.Prompts.empty()) << test.Typed;
        } else {
            EXPECT_EQ(magic_, 7) << test.Typed;
            EXPECT_TRUE(dialog->isVisible()) << test.Typed << ": the dialog stays open";
            ASSERT_EQ(prompter_.Prompts.size(), 1u) << test.Typed;
            EXPECT_EQ(prompter_.Prompts[0].Message, MessageKind::Error);
            EXPECT_TRUE(prompter_.Prompts[0].Text.startsWith(QStringLiteral("Magic ID")));
            EXPECT_EQ(SettingsLines(), QStringList{QStringLiteral("format=classic")})
                << test.Typed << ": nothing written";
        }
        dialog->close();
    }
}

TEST_F(SettingsDialogTest, SeedAndMagicBoxesExplainThemselves) {
    auto dialog = Open();
    for (int n = 1; n <= 8; ++n) {
        // The tips are checked for key phrases, so the rest of their wording can change freely.
        // They have to give the allowed range and warn that something will not be found.
        const QString tip = Edit(*dialog, QStringLiteral("Edit%1").arg(n))->toolTip();
        EXPECT_TRUE(tip.contains(QStringLiteral("will not be found"))) << n;
        EXPECT_TRUE(tip.contains(QStringLiteral("0 to 7"))) << n;
    }
    const QString tip = Edit(*dialog, QStringLiteral("magic"))->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("will not be found")));
    EXPECT_TRUE(tip.contains(QStringLiteral("2147483647")));
}

TEST_F(SettingsDialogTest, StoredValuesOutsideTheListsAreShownAsTheyWillBeUsed) {
    // The three values fall back in different ways. An unknown cipher selects nothing and is saved
    // as /nil; mode 9 lies outside 0 to 4 and becomes 0, cmCTS; compression 7 selects nothing and
    // is saved as -1.
    PutSetting("algo", "no such cipher");
    PutSetting("mode", "9");
    PutSetting("tiff", "7");
    auto dialog = Open();
    EXPECT_EQ(List(*dialog, "CBCipher")->currentIndex(), -1);
    EXPECT_EQ(List(*dialog, "CBCipherMode")->currentText(), QStringLiteral("cmCTS"));
    EXPECT_EQ(List(*dialog, "CBCompression")->currentIndex(), -1);
    ClickSave(*dialog);
    const QStringList lines = SettingsLines();
    // No container is set here, so the sealed one applies and the cipher and mode lists are greyed
    // out. Save writes both keys all the same.
    EXPECT_TRUE(lines.contains(QStringLiteral("algo=/nil")));
    EXPECT_TRUE(lines.contains(QStringLiteral("mode=0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("tiff=-1")));
}

// The box shows the stored keepmeta (any value but 0 is on) and Save writes the key only when
// the box changes it, so a file that never used it keeps its five keys.
TEST_F(SettingsDialogTest, KeepMetadataBoxShowsAndWritesTheKeepmetaKey) {
    // The rows to watch are the last two. "5" counts as on and "x" as off, and if the box is left
    // as shown the stored text stays as it is, not tidied to 1 or 0.
    const struct {
        const char* Stored;  // null: no keepmeta key
        bool Shown;
        bool Tick;
        const char* Written;  // the keepmeta line after Save; null: none
    } cases[] = {
        {nullptr, false, false, nullptr},  {nullptr, false, true, "keepmeta=1"},
        {"0", false, false, "keepmeta=0"}, {"0", false, true, "keepmeta=1"},
        {"1", true, true, "keepmeta=1"},   {"1", true, false, "keepmeta=0"},
        {"5", true, true, "keepmeta=5"},   {"x", false, false, "keepmeta=x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Stored == nullptr ? "absent" : c.Stored) +
                     (c.Tick ? " ticked" : " cleared"));
        // Each row starts without a settings file; otherwise a keepmeta line from the row before
        // would spoil the "absent" cases.
        QFile::remove(PathOf(QStringLiteral("lumvault.seed")));
        if (c.Stored != nullptr) PutSetting("keepmeta", c.Stored);
        auto dialog = Open();
        QCheckBox* box = KeepMetadataBox(*dialog);
        EXPECT_EQ(box->isChecked(), c.Shown);
        // Where Tick equals Shown this changes nothing, which is the case of a user who saves
        // without touching the box.
        box->setChecked(c.Tick);
        ClickSave(*dialog);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        const QStringList lines = SettingsLines();
        // Five keys are written on every save, and keepmeta makes a sixth when it is present.
        EXPECT_EQ(lines.size(), c.Written == nullptr ? 5 : 6) << lines.join(u' ').toStdString();
        if (c.Written != nullptr) {
            EXPECT_TRUE(lines.contains(QString::fromLatin1(c.Written)))
                << lines.join(u' ').toStdString();
        }
        // Reads the file back through the settings class, so the written text must also mean what
        // the box said: "5" is on, "x" is off.
        EXPECT_EQ(StoredSettings::Read(SettingsPath()).KeepsMetadata(), c.Tick);
    }
}

TEST_F(SettingsDialogTest, KeepMetadataBoxExplainsWhatItCopies) {
    auto dialog = Open();
    QCheckBox* box = KeepMetadataBox(*dialog);
    EXPECT_TRUE(box->toolTip().contains(QStringLiteral("where and when a photo was taken")));
    // A screen reader announces this name, so it must not be empty.
    EXPECT_FALSE(box->accessibleName().isEmpty());
    // Reached by Tab like the other controls.
    EXPECT_TRUE(box->focusPolicy() & Qt::TabFocus);
}

TEST_F(SettingsDialogTest, CipherNameMatchesIgnoringCase) {
    // Save and display use the registry's spelling "Gost"; the odd capitals here prove that the
    // lookup ignores case.
    PutSetting("algo", "gOsT");
    auto dialog = Open();
    EXPECT_EQ(List(*dialog, "CBCipher")->currentText(), QStringLiteral("Gost"));
}

TEST_F(SettingsDialogTest, ClosingWithoutSaveChangesNothing) {
    PutSetting("mode", "2");
    // Taken after the setting is stored and before the dialog opens, so the comparison at the end
    // covers the whole file.
    const QStringList before = SettingsLines();
    auto dialog = Open();
    dialog->show();
    // Seed, magic and mode are all edited first, so closing really has changes to drop.
    TypeSeed(*dialog, kIdentity);
    Edit(*dialog, QStringLiteral("magic"))->setText(QStringLiteral("1"));
    List(*dialog, "CBCipherMode")->setCurrentIndex(3);
    dialog->close();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(seed_, DefaultBitSeed);
    EXPECT_EQ(magic_, 218893578);
    EXPECT_EQ(SettingsLines(), before);
}

TEST_F(SettingsDialogTest, SeedButtonOpensTheDialogOnTheWindowsValues) {
    UseClassicContainer();
    bool seen = false;
    // Label1Click blocks while its dialog is open, so the user's steps are queued beforehand and
    // run inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(Edit(*dialog, QStringLiteral("Edit1"))->text(),
                  QString::number(DefaultBitSeed[0]));
        // Goes through the dialog directly and not through ClickSave, because here the real window
        // has to take over and store the choice.
        TypeSeed(*dialog, kIdentity);
        Edit(*dialog, QStringLiteral("magic"))->setText(QStringLiteral("42"));
        List(*dialog, "CBCipherMode")->setCurrentIndex(2);
        // Accepting the dialog ends its loop and lets Label1Click return.
        dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    window_->show();
    window_->Label1Click();
    EXPECT_TRUE(seen);
    const BitSeed identity = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(window_->State().Seed, identity);
    EXPECT_EQ(window_->State().MagicId, 42);
    // The window stores the choice at once.
    EXPECT_TRUE(SettingsLines().contains(QStringLiteral("mode=2")));
    EXPECT_TRUE(SettingsLines().contains(QStringLiteral("magic=42")));
    // The button that opened the dialog must be usable again afterwards.
    EXPECT_TRUE(Button("Label1")->isEnabled());
    // The new values are also what the window keeps at the end.
    ASSERT_TRUE(window_->close());
    EXPECT_TRUE(SettingsLines().contains(QStringLiteral("seed=%1").arg(PackBitSeed(identity))));
    EXPECT_TRUE(SettingsLines().contains(QStringLiteral("magic=42")));
}

// The container for hiding: seed, magic, cipher and mode play no part in the sealed one, so
// they are greyed out while it is chosen, and the seed and magic in force stay as they were.
TEST_F(SettingsDialogTest, SealedGreysOutSeedMagicCipherAndMode) {
    // Gathers eleven widgets: the eight seed boxes, the magic box and the lists for cipher and
    // mode. They are expected to switch between enabled and greyed out together.
    const auto classicWidgets = [](TForm2& dialog) {
        std::vector<QWidget*> widgets;
        for (int n = 1; n <= 8; ++n)
            widgets.push_back(Edit(dialog, QStringLiteral("Edit%1").arg(n)));
        widgets.push_back(Edit(dialog, QStringLiteral("magic")));
        widgets.push_back(List(dialog, "CBCipher"));
        widgets.push_back(List(dialog, "CBCipherMode"));
        return widgets;
    };
    auto dialog = Open();
    // Entry 0 is the classic container and entry 1 the sealed one.
    QComboBox* format = List(*dialog, "CBFormat");
    ASSERT_EQ(format->count(), 2);
    EXPECT_EQ(format->currentIndex(), 1) << "sealed unless the settings say classic";
    for (QWidget* widget : classicWidgets(*dialog)) EXPECT_FALSE(widget->isEnabled());
    // The widgets must follow the list at once, with no save in between.
    format->setCurrentIndex(0);
    for (QWidget* widget : classicWidgets(*dialog)) EXPECT_TRUE(widget->isEnabled());

    // 9 is outside 0 to 7 and would be refused for the classic container. With the sealed one
    // chosen the seed is not checked, so the save below succeeds and the 9 goes nowhere.
    Edit(*dialog, QStringLiteral("Edit1"))->setText(QStringLiteral("9"));  // no longer read
    format->setCurrentIndex(1);
    for (QWidget* widget : classicWidgets(*dialog)) {
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    }
    // Compression concerns the picture file and not the container, so it can be changed in either
    // case.
    EXPECT_TRUE(List(*dialog, "CBCompression")->isEnabled());
    ClickSave(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(seed_, DefaultBitSeed);
    // The default needs no line: a file that never held the key keeps the keys it had.
    EXPECT_TRUE(SettingsLines().filter(QStringLiteral("format=")).isEmpty());

    // Opened again: sealed, greyed out; back to classic, everything can be changed again.
    auto again = Open();
    EXPECT_EQ(List(*again, "CBFormat")->currentIndex(), 1);
    for (QWidget* widget : classicWidgets(*again)) EXPECT_FALSE(widget->isEnabled());
    List(*again, "CBFormat")->setCurrentIndex(0);
    for (QWidget* widget : classicWidgets(*again)) EXPECT_TRUE(widget->isEnabled());
    // Moving away from the default has to be written down, so this save adds the format line that
    // the first one left out.
    ClickSave(*again);
    EXPECT_TRUE(SettingsLines().contains(QStringLiteral("format=classic")));
}

// Every row of the value tables behind the lists: stored, it is shown as its label, and Save
// stores it back unchanged, so the settings' accepted range and the tables agree.
TEST_F(SettingsDialogTest, EveryTableRowIsShownAndStoredBack) {
    // List is the object name of the combo box, and Stored is the text after the equals sign in
    // the settings file.
    struct Row {
        const char* Key;
        const char* List;
        std::string Stored;
        const char* Label;
    };
    std::vector<Row> rows;
    // Modes and compressions are stored by row number, the container by a word. The rows come from
    // the program's own tables, so a new table row is tested without a change here.
    for (std::size_t i = 0; i < std::size(kFileModeRows); ++i)
        rows.push_back({"mode", "CBCipherMode", std::to_string(i), kFileModeRows[i].Label});
    for (std::size_t i = 0; i < std::size(kTiffCompressionRows); ++i)
        rows.push_back({"tiff", "CBCompression", std::to_string(i), kTiffCompressionRows[i].Label});
    for (const HidingContainerRow& row : kHidingContainerRows)
        rows.push_back({"format", "CBFormat", row.Word, row.Label});
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Key) + "=" + row.Stored);
        // The file is not cleared between rows, so later rows run against what earlier saves left;
        // just the key under test is set anew. A format line that is already there must survive
        // Save even for the default container.
        PutSetting(row.Key, row.Stored);
        auto dialog = Open();
        EXPECT_EQ(List(*dialog, row.List)->currentText(), QString::fromLatin1(row.Label));
        ClickSave(*dialog);
        // Matches a whole line, not a part of one, so "mode=1" could not be satisfied by
        // "mode=10".
        EXPECT_TRUE(SettingsLines().contains(
            QString::fromStdString(row.Stored)
                .prepend(QString::fromLatin1(row.Key) + QStringLiteral("="))));
    }
}

}  // namespace
}  // namespace lumvault::testing
