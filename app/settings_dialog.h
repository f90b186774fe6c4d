#pragma once
// The settings dialog: the bit seed and magic number in memory, and the cipher, cipher mode, TIFF
// compression, whether a cover's metadata is kept and the container to hide in in the settings
// file.
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "app/prompter.h"
#include "container/bit_carrier.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumvault {

class TForm2 final : public QDialog {
    Q_OBJECT
  public:
    // seed and magic are the program's values: shown on opening, replaced on Save.
    TForm2(Prompter& prompter, std::string settingsPath, BitSeed& seed, std::int32_t& magic,
           QWidget* parent = nullptr);

  public slots:
    void Button1Click();
    // Seed, magic, cipher and mode play no part in the sealed container: greyed out for it.
    void CBFormatChange(int index);

  private:
    void BuildControls();
    void FormCreate();
    // The seed and magic typed, into the program's values; false (with a message) when either
    // is refused.
    bool TakeSeedAndMagic();
    void SaveSettingsFile();

    Prompter& prompter_;
    std::string settingsPath_;
    BitSeed& seed_;
    std::int32_t& magic_;

    std::array<QLineEdit*, 8> edits_{};
    QLineEdit* magicEdit_ = nullptr;
    QComboBox* cipherList_ = nullptr;
    QComboBox* modeList_ = nullptr;
    QComboBox* compressionList_ = nullptr;
    QCheckBox* keepMetadataBox_ = nullptr;
    QComboBox* formatList_ = nullptr;  // 0 classic, 1 sealed
    QPushButton* saveButton_ = nullptr;
};

}  // namespace lumvault
