// SPDX-License-Identifier: GPL-2.0-or-later
// The Catch command: the hidden file back out of the working picture.
#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

#include "app/app_defaults.h"
#include "app/main_window.h"
#include "app/password_prompts.h"
#include "app/secret_text.h"
#include "app/work_progress.h"
#include "container/hidden_file.h"
#include "container/sealed/sealed_container.h"
#include "container/settings_search.h"
#include "flows/reveal_flow.h"
#include "flows/stored_choices.h"
#include "picture/native_path.h"
#include "picture/pixel_rows.h"
#include "picture/raster/jpeg_planes.h"
#include "platform/output_path.h"
#include "platform/safe_file.h"
#include "settings/cfg.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

// The stored name's extension from its last ".", dot included; empty without a dot.
QString ExtensionOf(const QString& storedName) {
    const qsizetype dot = storedName.lastIndexOf(u'.');
    return dot < 0 ? QString() : storedName.mid(dot);
}

// Asked once no file opens under the settings in force: the likelier cause comes first.
bool AskToSearch(Prompter& prompter) {
    return prompter.YesNo(
        QString::fromLatin1(kProductName),
        QStringLiteral("No file opens with this password under the current settings: the "
                       "password may be wrong.\r\n"
                       "Search the other settings? This can take a while for a large file."));
}

// The error box also goes to the log.
void ReportWrongPassword(Prompter& prompter) {
    prompter.Message(MessageKind::Error, QStringLiteral("Wrong password"),
                     QStringLiteral("The password, the cipher or the cipher mode is wrong.\r\n"
                                    "The hidden file has not been restored."));
}

const char* CaptionOf(RevealStep step) {
    switch (step) {
        case RevealStep::ReadingPixels:
            return "Reading pixels...";
        case RevealStep::Decrypting:
            return "Decrypting...";
        case RevealStep::OpeningSealed:
            return "Opening the sealed container...";
        case RevealStep::Searching:
            return "Searching the settings...";
        case RevealStep::Writing:
            return "Writing the file...";
    }
    return "";
}

// The reveal flow's questions, asked in the window's dialogs; its long steps run off the
// window's thread under a progress bar, and the search under one with Cancel.
class WindowRevealAnswers final : public RevealAnswers {
  public:
    WindowRevealAnswers(QWidget* owner, Prompter& prompter, LabelButton* button,
                        QString storedPassword, QString folder)
        : owner_(owner),
          prompter_(prompter),
          button_(button),
          storedPassword_(std::move(storedPassword)),
          folder_(std::move(folder)) {}

    std::optional<std::string> Password() override {
        std::optional<QString> typed = AskPassword(prompter_, storedPassword_);
        if (!typed) return std::nullopt;
        const SecretText password(std::move(*typed));
        return std::string(password.Bytes());
    }
    bool SearchOtherSettings() override { return AskToSearch(prompter_); }
    std::optional<RevealTarget> Target(const std::string& usableName, bool sealed) override {
        // Only a plain name from the picture is offered as it is; a classic file's gets a
        // prefix, so that restoring it beside the original replaces nothing by default.
        const QString storedName = QString::fromStdString(usableName);
        const QString extension = ExtensionOf(storedName);
        SaveRequest request;
        request.Title = QStringLiteral("Choose name for restored file");
        request.Filters = {
            FileFilter{QStringLiteral("*") + extension, {QStringLiteral("*") + extension}}};
        request.FileName = sealed ? storedName : QStringLiteral("restored_") + storedName;
        request.Folder = folder_;
        const std::optional<QString> chosen = prompter_.SaveFile(request);
        if (!chosen) return std::nullopt;
        // A device, FIFO, folder or read-only file is refused before the password is asked.
        const std::string path = FileNameBytes(*chosen).toStdString();
        CheckOutputPath(path, true);
        return RevealTarget{path, Existing::Replace};
    }
    void Run(RevealStep step, const std::function<void(const WorkControl&)>& work) override {
        const WaitCaption wait(button_);
        WorkProgress progress(owner_);
        // Cancel asks the step to stop; it checks the request on its own threads. A file being
        // written is finished: it takes its name whole or not at all.
        if (step != RevealStep::Writing) progress.AllowCancel();
        const WorkControl control = progress.Control();
        progress.Run(QString::fromLatin1(CaptionOf(step)), [&] { work(control); });
    }

  private:
    QWidget* owner_;
    Prompter& prompter_;
    LabelButton* button_;
    QString storedPassword_;
    QString folder_;
};

}  // namespace

void Tfi::RevealFile() {
    const StoredSettings stored = ReadSettings();
    RevealRequest request;
    request.Settings = ContainerSettingsOf(stored);
    request.Settings.Seed = state_.Seed;
    request.Settings.Magic = state_.MagicId;
    request.Pixels = RowsOf(std::as_const(state_.WorkBitmap));
    // A JPEG is opened in its coefficients: those of the last Flash, or the cover's as loaded;
    // after a Flash into its pixels (the classic container), the pixels.
    std::vector<CoefficientPlane> planes;
    const bool pixelsHoldTheFile = !state_.HiddenName.isEmpty() && !state_.HiddenCoefficients;
    if (const auto& jpeg = state_.HiddenCoefficients ? state_.HiddenCoefficients
                           : pixelsHoldTheFile       ? nullptr
                                                     : state_.CoverCoefficients) {
        planes = CoefficientPlanesOf(*jpeg);
        request.Coefficients = planes;
    }
    WindowRevealAnswers answers(this, prompter_, catchb_, QString::fromStdString(stored.Password),
                                DialogFolder());
    const RevealResult revealed = RunRevealFlow(request, answers);
    switch (revealed.Result) {
        case RevealResult::Kind::Cancelled:
            return;
        case RevealResult::Kind::NoHiddenData:
            prompter_.Message(MessageKind::Plain, QString::fromLatin1(kProductName),
                              QStringLiteral("No hidden data found!"));
            return;
        case RevealResult::Kind::NoSealedFile:
            // The same answer as for a sealed picture and a wrong password.
            prompter_.Message(MessageKind::Plain, QString::fromLatin1(kProductName),
                              QString::fromLatin1(kNoSealedFileMessage));
            return;
        case RevealResult::Kind::SearchStopped:
            _Log(QStringLiteral("Search stopped."));
            return;
        case RevealResult::Kind::Stopped:
            _Log(QStringLiteral("Stopped: nothing was restored."));
            return;
        case RevealResult::Kind::WrongPassword:
            if (revealed.Bounded) {
                _Log(
                    QStringLiteral("Not searched further: the picture fits too many settings "
                                   "to try them all."));
            }
            ReportWrongPassword(prompter_);
            return;
        case RevealResult::Kind::Revealed:
        case RevealResult::Kind::SealedRevealed:
            break;
    }
    _Log(QStringLiteral("File cached!"));
    _Log(QStringLiteral("Need decoding..."));
    _Log(revealed.Verified ? QStringLiteral("Decoded and verified.")
                           : QStringLiteral("Maybe decoded..."));
    _Log(QStringLiteral("Restored to ") +
         QFileInfo(QFile::decodeName(revealed.WrittenTo.c_str())).absoluteFilePath());
    if (revealed.FoundSettings) {
        _Log(QStringLiteral("Found: ") +
             QString::fromStdString(DescribeSettings(*revealed.FoundSettings)));
    }
    for (const std::string& note : revealed.Notes) _Log(QString::fromStdString(note));
    prompter_.Message(MessageKind::Information, QStringLiteral("File was cached"),
                      QStringLiteral("Hidden file has been cached!"));
    if (revealed.FoundSettings &&
        prompter_.YesNo(QStringLiteral("Settings found"),
                        QStringLiteral("The picture was hidden with other settings. Make them "
                                       "the current settings?"))) {
        MakeCurrent(*revealed.FoundSettings);
    }
}

void Tfi::MakeCurrent(const ContainerSettings& found) {
    TCFG cfg(settingsPath_);
    StoredSettings stored = StoredSettings::ReadFrom(cfg);
    stored.Algo = found.CipherName;
    stored.Mode = static_cast<std::int32_t>(found.Mode);
    stored.Seed = PackBitSeed(found.Seed);
    stored.Magic = found.Magic;
    stored.WriteChoices(cfg);
    cfg.Commit();
    state_.Seed = found.Seed;
    state_.MagicId = found.Magic;
    _Log(QStringLiteral("Settings made current."));
}

}  // namespace lumvault
