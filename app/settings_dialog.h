// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The settings dialog: edits the bit seed, magic number, cipher, cipher mode, TIFF compression,
// whether a cover's metadata is kept and the container to hide in. It only edits values: the
// window hands in what it shows and, after Save, takes what was chosen and stores it.
#include <QDialog>
#include <array>

#include "app/prompter.h"
#include "settings/stored_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumvault {

class TForm2 final : public QDialog {
    Q_OBJECT
  public:
    // shown: the stored settings with the program's seed and magic in force.
    TForm2(Prompter& prompter, const StoredSettings& shown, QWidget* parent = nullptr);

    // After Save (result() is Accepted): what was chosen, seed and magic included.
    const StoredSettings& Chosen() const { return chosen_; }

  public slots:
    void Button1Click();
    // Seed, magic, cipher and mode play no part in the sealed container: greyed out for it.
    void CBFormatChange(int index);

  private:
    void BuildControls();
    void FormCreate();
    // The seed and magic typed, into chosen_; false (with a message) when either is refused.
    bool TakeSeedAndMagic();
    void TakeLists();

    Prompter& prompter_;
    StoredSettings chosen_;  // what was shown until Save takes the controls' values

    std::array<QLineEdit*, 8> edits_{};
    QLineEdit* magicEdit_ = nullptr;
    QComboBox* cipherList_ = nullptr;
    QComboBox* modeList_ = nullptr;
    QComboBox* compressionList_ = nullptr;
    QCheckBox* keepMetadataBox_ = nullptr;
    QComboBox* formatList_ = nullptr;  // the rows of kHidingContainerRows
    QPushButton* saveButton_ = nullptr;
};

}  // namespace lumvault
