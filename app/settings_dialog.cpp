// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/integer_text.h"
#include "crypto/cipher_mode.h"
#include "crypto/cipher_registry.h"
#include "flows/stored_choices.h"
#include "picture/tiff/tiff_compressions.h"
#include "settings/hiding_containers.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

// Builds a fixed-size settings form in code, fills it from a copy of the given settings and, on
// Save, reads the controls back into that copy. The constructor must run BuildControls before
// FormCreate, which fills the widgets the first one creates. Saving checks the seed and magic
// before anything is taken, so a refused entry leaves the form open and the copy unchanged.
// Nothing is written to disk here; the caller takes the copy once the dialog is accepted. The
// container list decides which controls are enabled and whether the seed and magic are read.
QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, bool bold = false) {
    auto* label = new QLabel(text, parent);
    if (bold) {
        QFont face = label->font();
        face.setBold(true);
        label->setFont(face);
    }
    // No layout sizes the label, so it is fitted to its text by hand, after the font is set
    // because bold text can be wider.
    label->adjustSize();
    label->move(x, y);
    return label;
}

QComboBox* AddList(QWidget* parent, const char* name, const QStringList& entries,
                   const QRect& place) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    list->addItems(entries);
    list->setGeometry(place);
    return list;
}

// Whether the container list's entry at index is the sealed container.
bool SealedAt(int index) {
    return HidingContainerAt(index) == HidingContainer::Sealed;
}

}  // namespace

// chosen_ is a copy of shown, so settings without a control here keep the values they came with.
TForm2::TForm2(Prompter& prompter, const StoredSettings& shown, QWidget* parent)
    : QDialog(parent), prompter_(prompter), chosen_(shown) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Choose bit seed"));
    setFixedSize(308, 329);
    QFont face(QStringLiteral("Tahoma"));
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(11);
    // Set before the controls are built: they inherit this font, and AddLabel measures its text
    // with it.
    setFont(face);
    BuildControls();
    FormCreate();
}

// Creates the controls at fixed pixel positions and leaves their starting values to FormCreate.
// Each is a child of the dialog, which deletes it. The order of creation is also the default tab
// order.
void TForm2::BuildControls() {
    // Rows of the seed edits, 23 pixels apart so that the 21-pixel edits do not overlap.
    constexpr int kRows[4] = {8, 31, 54, 77};
    for (int n = 0; n < 8; ++n) {
        // Entries 0 to 3 fill the left column and 4 to 7 the right. Entry 5, for example, gets
        // column 177 and kRows[1], so its edit sits at (177, 31), its label at (163, 34), and its
        // object name is Edit6.
        const int column = n < 4 ? 24 : 177;
        const int y = kRows[n % 4];
        AddLabel(this, QString::number(n), column - 14, y + 3, true);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(n + 1));
        edit->setGeometry(column, y, 121, 21);
        edit->setToolTip(
            QStringLiteral(
                "Bit seed entry %1: which bit of each hidden byte goes to carrier place %1 of a "
                "pixel. The eight entries hold 0 to 7, each once.\nPictures hidden with other "
                "values will not be found.")
                .arg(n));
        edit->setAccessibleName(QStringLiteral("Bit seed entry %1").arg(n));
        edits_[static_cast<std::size_t>(n)] = edit;
    }

    AddLabel(this, QStringLiteral("Magic ID"), 8, 105);
    magicEdit_ = new QLineEdit(this);
    magicEdit_->setObjectName(QStringLiteral("magic"));
    magicEdit_->setGeometry(66, 102, 233, 21);
    magicEdit_->setToolTip(QStringLiteral(
        "The number written at the head of every hidden file and looked for when revealing: a "
        "whole number from -2147483648 to 2147483647, or $0 to $FFFFFFFF.\nPictures hidden with "
        "another value will not be found."));
    magicEdit_->setAccessibleName(QStringLiteral("Magic ID"));

    AddLabel(this, QStringLiteral("Cipher for data encryption:"), 8, 135);
    // Left empty here; FormCreate adds the names the cipher registry lists.
    cipherList_ = AddList(this, "CBCipher", {}, QRect(8, 152, 289, 21));
    cipherList_->setMaxVisibleItems(16);

    AddLabel(this, QStringLiteral("Cipher mode:"), 8, 183);
    QStringList modes;
    for (const FileModeRow& row : kFileModeRows) modes << QString::fromLatin1(row.Label);
    modeList_ = AddList(this, "CBCipherMode", modes, QRect(8, 200, 137, 21));

    AddLabel(this, QStringLiteral("Tiff compression:"), 151, 183);
    QStringList compressions;
    for (const TiffCompressionRow& row : kTiffCompressionRows)
        compressions << QString::fromLatin1(row.Label);
    compressionList_ = AddList(this, "CBCompression", compressions, QRect(151, 200, 149, 21));

    keepMetadataBox_ =
        new QCheckBox(QStringLiteral("Keep the cover's EXIF and XMP metadata"), this);
    keepMetadataBox_->setObjectName(QStringLiteral("CBKeepMeta"));
    keepMetadataBox_->setGeometry(8, 227, 292, 21);
    keepMetadataBox_->setToolTip(QStringLiteral(
        "Copy a loaded cover's EXIF and XMP (less its orientation and thumbnail) into pictures "
        "saved as PNG, TIFF or WebP.\nThey may tell where and when a photo was taken, and by "
        "what camera."));
    keepMetadataBox_->setAccessibleName(QStringLiteral("Keep the cover's metadata"));

    AddLabel(this, QStringLiteral("Hide in the container:"), 8, 254);
    QStringList containers;
    for (const HidingContainerRow& row : kHidingContainerRows)
        containers << QString::fromLatin1(row.Label);
    formatList_ = AddList(this, "CBFormat", containers, QRect(8, 271, 292, 21));
    formatList_->setToolTip(QStringLiteral(
        "Sealed, the default: few samples change, each by one level, where the photo's texture "
        "hides them (never a clipped sky; a grey picture stays grey), the file keeps its full "
        "name and time, only its password finds it, and without the password the "
        "picture reads like one with nothing hidden. Classic: the file goes into the top rows "
        "and its name and size show to anyone. Catch tries both."));
    formatList_->setAccessibleName(QStringLiteral("Container for hiding"));
    // Connected after AddList has added the entries, so the selection Qt makes while filling the
    // list does not reach the handler.
    connect(formatList_, &QComboBox::currentIndexChanged, this, &TForm2::CBFormatChange);

    saveButton_ = new QPushButton(QStringLiteral("Save"), this);
    saveButton_->setObjectName(QStringLiteral("Button1"));
    QFont bold = saveButton_->font();
    bold.setBold(true);
    saveButton_->setFont(bold);
    saveButton_->setGeometry(8, 296, 292, 25);
    // Return pressed in one of the edits then triggers Save.
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::FormCreate() {
    CipherNameList names;
    ListCipherNames(names);
    for (const auto& [name, cipherClass] : names)
        cipherList_->addItem(QString::fromStdString(name));

    const StoredSettings& stored = chosen_;
    const QString algo = QString::fromStdString(stored.Algo);

    // The name is matched without regard to case; -1 stays when no listed cipher has the stored
    // name.
    int cipherIndex = -1;
    for (int i = 0; i < cipherList_->count(); ++i) {
        if (cipherList_->itemText(i).compare(algo, Qt::CaseInsensitive) == 0) {
            cipherIndex = i;
            break;
        }
    }
    // Qt selects the first item added to an empty list, so -1 has to be set explicitly to show
    // that nothing matched.
    cipherList_->setCurrentIndex(cipherIndex);
    // The commands take an unknown mode as cmCTS, so the list shows what they will use.
    modeList_->setCurrentIndex(FileModeIndex(StoredMode(stored)).value_or(-1));
    compressionList_->setCurrentIndex(stored.TiffCompressionIndex());
    keepMetadataBox_->setChecked(stored.KeepsMetadata());

    magicEdit_->setText(QString::number(stored.Magic));
    const BitSeed seed = StoredBitSeed(stored);
    for (std::size_t n = 0; n < 8; ++n) edits_[n]->setText(QString::number(seed[n]));
    formatList_->setCurrentIndex(HidingContainerIndex(
        stored.HidesSealed() ? HidingContainer::Sealed : HidingContainer::Classic));
    // Called directly because setCurrentIndex sends no signal when the index is already current,
    // and the controls would then keep their initial enabled state.
    CBFormatChange(formatList_->currentIndex());
}

// Only the enabled state changes. The greyed controls keep their contents, so switching back to
// the classic container brings back what was typed.
void TForm2::CBFormatChange(int index) {
    const bool classic = !SealedAt(index);
    for (QLineEdit* edit : edits_) edit->setEnabled(classic);
    magicEdit_->setEnabled(classic);
    cipherList_->setEnabled(classic);
    modeList_->setEnabled(classic);
}

// TakeSeedAndMagic is the only step that can refuse, so it runs first; a false return leaves the
// dialog open for correction.
void TForm2::Button1Click() {
    // Greyed out for the sealed container: the seed and magic in force stay as they are.
    if (!SealedAt(formatList_->currentIndex()) && !TakeSeedAndMagic()) return;
    TakeLists();
    accept();
}

// Both values are checked before either is written to chosen_, so false means chosen_ is untouched
// and the user has seen a message.
bool TForm2::TakeSeedAndMagic() {
    // For example, 256 in the first edit becomes 0 and passes if the others hold 1 to 7, while a
    // blank in place of 3 gives a second 0 and is refused.
    BitSeed seed{};
    for (std::size_t n = 0; n < 8; ++n) {
        // Any integer is cut to its low 8 bits (256 is 0, -1 is 255); other text is 0.
        seed[n] = static_cast<std::uint8_t>(ParseInt32(edits_[n]->text()).value_or(0) & 0xFF);
    }
    // A seed that repeats an entry drops bits of every hidden byte, so it is refused here
    // rather than found out when a revealed file comes back damaged.
    if (!IsPermutation(seed)) {
        prompter_.Message(MessageKind::Error, windowTitle(),
                          QStringLiteral("The bit seed must hold each of the numbers 0 to 7 "
                                         "exactly once.\r\nPlease correct the eight entries."));
        return false;
    }
    // Text that is no 32-bit number would otherwise become 0 and silently hide under, or look
    // for, a magic number the user never chose.
    const std::optional<std::int32_t> magic = ParseInt32(magicEdit_->text());
    if (!magic) {
        prompter_.Message(MessageKind::Error, windowTitle(),
                          QStringLiteral("Magic ID must be a whole number from -2147483648 to "
                                         "2147483647, or $0 to $FFFFFFFF.\r\nPlease correct it."));
        return false;
    }
    chosen_.Seed = PackBitSeed(seed);
    chosen_.Magic = *magic;
    return true;
}

// Runs for both containers, so the cipher and mode are taken from their lists even while these are
// greyed out.
void TForm2::TakeLists() {
    // An empty name stands for no selection.
    chosen_.Algo =
        cipherList_->currentIndex() < 0 ? std::string() : cipherList_->currentText().toStdString();
    // The mode and compression are kept as list positions, so the order of the rows in their
    // tables is part of what the settings mean.
    chosen_.Mode = modeList_->currentIndex();
    chosen_.Tiff = compressionList_->currentIndex();
    // Written only where it changes what the file says (WriteDialogChoices), so a stored 5 that
    // the box leaves on stays 5.
    chosen_.KeepMetadata = keepMetadataBox_->isChecked() ? 1 : 0;
    chosen_.SetHidesSealed(SealedAt(formatList_->currentIndex()));
}

}  // namespace lumvault
