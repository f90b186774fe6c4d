// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window: six label buttons on the right, the picture view and the log. It owns the
// program state; the commands live in their own files (hide_command.cpp, reveal_command.cpp,
// load_save_commands.cpp, seed_info_commands.cpp).
#include <QByteArray>
#include <QFont>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/logging_prompter.h"
#include "app/program_state.h"
#include "app/prompter.h"
#include "picture/picture_loader.h"
#include "settings/stored_settings.h"

class QFrame;
class QShortcut;

namespace lumvault {

class LabelButton;
class LogView;
class PictureView;
class TCipherManager;
struct ContainerSettings;
struct StoredSettings;

// The main window. Its names follow the window's design; GLOSSARY.md says what each is.
class Tfi final : public QWidget {
    Q_OBJECT
  public:
    // settingsPath is the settings file; prompter answers every question the commands ask.
    Tfi(std::string settingsPath, Prompter& prompter, TCipherManager& manager,
        QWidget* parent = nullptr);

    // Adds a date-and-time line and the message line to the log.
    // The name the window's design gives the log writer.
    void _Log(const QString& message);  // NOLINT(bugprone-reserved-identifier)

    const ProgramState& State() const { return state_; }
    // Opens a web address from the about box; the desktop's browser unless replaced.
    void SetWebOpener(std::function<void(const QString&)> opener) { openWeb_ = std::move(opener); }
    // Reads a cover picture for Load; LoadCoverAt unless replaced (a test's slow loader).
    using PictureLoader = std::function<CoverPicture(const std::string&, const LoadOptions&)>;
    void SetPictureLoader(PictureLoader loader) { loadPicture_ = std::move(loader); }

  public slots:
    void flashbClick();
    void catchbClick();
    void loadbClick();
    void savebClick();
    void sdTypeChange(int filterIndex);
    void Label1Click();
    void aboutclick();
    // Load without the dialog, as for a picture dropped on the window or named on the command
    // line. A folder or a file of a kind the loader does not know is refused with a message.
    void LoadDroppedFile(const QByteArray& path);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Command {
        LabelButton* Button = nullptr;
        QShortcut* Shortcut = nullptr;
    };

    void BuildControls();
    void BuildCommands();
    void FormCreate();
    void FormClose();
    void UpdateEnabling();
    // Runs one command to completion with every command blocked meanwhile; an exception ends
    // the command and is shown in the error box (and so in the log). The keyboard focus goes
    // back to where it was, as the running command's buttons were disabled meanwhile.
    void RunCommand(const std::function<void()>& command);
    // True when the working picture may be replaced: it holds no unsaved hidden file, or the
    // user saved it or chose to discard it. False when the user cancelled or the save did not
    // happen.
    bool SettleUnsaved();

    // Flash: the hide flow, its questions asked in the window's dialogs.
    void HideFile();
    class WindowHideAnswers;
    // After a Flash: says the file is in the picture and offers to save it.
    void OfferToSave();
    // Catch: the reveal flow, its questions asked in the window's dialogs.
    void RevealFile();
    // Writes settings a search found as the current ones.
    void MakeCurrent(const ContainerSettings& found);
    void LoadPicture();
    // path: the file's bytes, which need not be UTF-8.
    void LoadPictureFile(const QByteArray& path);
    void SavePicture();
    // Save after a sealed Flash into a JPEG cover's coefficients: as a JPEG only.
    void SaveJpeg();
    // Whether fileName may be written: the dialog returned chosen and confirmed replacing that.
    bool ConfirmReplacing(const QString& fileName, const QString& chosen);
    void ShowSettings();
    void ShowAbout();

    // The stored settings for a command that only reads them: when the file cannot be read or
    // made, the built-in settings, and the log says so once.
    StoredSettings ReadSettings();

    // Where a file dialog starts: the folder of the last file chosen in any of them (a
    // setting), else the user's Pictures folder, else home.
    QString DialogFolder() const;
    // Logs what a guess costs an attacker when the new password is short.
    void LogShortPassword(std::string_view password);
    // Keeps the folder of a file the user chose for the next dialog.
    void RememberFolder(const QString& chosenFile);

    std::string settingsPath_;
    bool settingsProblemLogged_ = false;
    LoggingPrompter prompter_;
    TCipherManager& manager_;
    std::function<void(const QString&)> openWeb_;
    PictureLoader loadPicture_;
    ProgramState state_;
    // The open dialog starts with the name its last use left; Hide clears it.
    QString openFileName_;
    // Loads the user cancelled, still finishing on their own; the window waits for them when it
    // goes (a loader cannot be stopped part way, and each is bounded in time).
    std::vector<std::jthread> abandonedLoads_;

    LabelButton* flashb_ = nullptr;
    LabelButton* catchb_ = nullptr;
    LabelButton* saveb_ = nullptr;
    LabelButton* loadb_ = nullptr;
    LabelButton* seedb_ = nullptr;
    LabelButton* aboutb_ = nullptr;
    std::array<Command, 6> commands_{};
    PictureView* image_ = nullptr;
    QFrame* logPanel_ = nullptr;
    LogView* log_ = nullptr;
};

// Shows "Wait..." on a button for as long as it lives, widened when needed so the caption shows
// whole.
class WaitCaption final {
  public:
    explicit WaitCaption(LabelButton* button);
    ~WaitCaption();
    WaitCaption(const WaitCaption&) = delete;
    WaitCaption& operator=(const WaitCaption&) = delete;

  private:
    LabelButton* button_;
    QString caption_;
    int width_;
    QFont font_;
};

}  // namespace lumvault
