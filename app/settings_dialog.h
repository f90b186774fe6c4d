#pragma once
// The settings dialog: the bit seed and magic number in memory, and the cipher, cipher mode, TIFF
// compression and whether a cover's metadata is kept in the settings file.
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

  private:
    void BuildControls();
    void FormCreate();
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
    QPushButton* saveButton_ = nullptr;
};

}  // namespace lumvault
