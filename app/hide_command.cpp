// SPDX-License-Identifier: GPL-2.0-or-later
// The Flash command: one file, encrypted, into the pixels of the working picture.
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/password_prompts.h"
#include "app/picture_view.h"
#include "app/secret_text.h"
#include "app/work_progress.h"
#include "container/hidden_file.h"
#include "container/hide_checks.h"
#include "crypto/cipher_manager.h"
#include "crypto/cipher_mode.h"
#include "crypto/cipher_registry.h"
#include "flows/hide_flow.h"
#include "flows/stored_choices.h"
#include "picture/native_path.h"
#include "picture/pixel_rows.h"
#include "picture/raster/jpeg_planes.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

const QRegularExpression kControl(QStringLiteral("[\\x00-\\x1f\\x7f]"));

// The cipher the file was coded with. A stored name that names no cipher gets the manager's
// default without a word elsewhere, so the log says so.
QString CipherLine(const std::string& used, const ContainerSettings& settings) {
    QString line =
        QStringLiteral("Cipher: %1, mode %2")
            .arg(QString::fromStdString(used), QString::fromLatin1(FileModeWord(settings.Mode)));
    if (FindCipherClass(settings.CipherName) == nullptr) {
        line += QStringLiteral(" (the stored cipher \"%1\" is unknown)")
                    .arg(QString::fromStdString(settings.CipherName)
                             .replace(kControl, QStringLiteral("?")));
    }
    return line;
}

const char* CaptionOf(HideStep step) {
    switch (step) {
        case HideStep::Loading:
            return "Loading...";
        case HideStep::ReadingFile:
            return "Reading the file...";
        case HideStep::Encrypting:
            return "Encrypting...";
        case HideStep::WritingPixels:
            return "Writing pixels...";
        case HideStep::Sealing:
            return "Sealing...";
    }
    return "";
}

// The working picture, there already; for a sealed file in a JPEG cover, a copy of its
// coefficients.
class WindowHideCover final : public HideCover {
  public:
    WindowHideCover(QImage& bitmap, const CoverExtras& extras, JpegCoefficients* jpeg)
        : bitmap_(bitmap), extras_(extras) {
        if (jpeg != nullptr) planes_ = CoefficientPlanesOf(*jpeg);
    }
    bool Loaded() const override { return true; }
    void Load() override {}
    PixelRows Rows() override { return RowsOf(bitmap_); }
    bool Palette() const override { return extras_.PaletteCover; }
    std::span<const CoefficientPlane> Coefficients() override { return planes_; }

  private:
    QImage& bitmap_;
    const CoverExtras& extras_;
    std::vector<CoefficientPlane> planes_;
};

}  // namespace

// The hide flow's questions, asked in the window's dialogs; its long steps run off the window's
// thread under a progress bar.
class Tfi::WindowHideAnswers final : public HideAnswers {
  public:
    using OnEmbedding =
        std::function<void(const std::string& storedName, bool sealed, const std::string& cipher)>;
    WindowHideAnswers(Tfi* window, QString storedPassword, OnEmbedding onEmbedding)
        : window_(window),
          storedPassword_(std::move(storedPassword)),
          onEmbedding_(std::move(onEmbedding)) {}

    std::optional<std::string> NewPassword() override {
        std::optional<QString> typed = AskNewPassword(window_->prompter_, storedPassword_);
        if (!typed) return std::nullopt;
        const SecretText password(std::move(*typed));
        window_->LogShortPassword(password.Bytes());
        return std::string(password.Bytes());
    }
    void Run(HideStep step, const std::function<void(const WorkControl&)>& work) override {
        const WaitCaption wait(window_->flashb_);
        WorkProgress progress(window_);
        // Cancel asks the step to stop; the window puts its picture back (see HideFile).
        progress.AllowCancel();
        const WorkControl control = progress.Control();
        progress.Run(QString::fromLatin1(CaptionOf(step)), [&] { work(control); });
    }
    void Embedding(const std::string& storedName, bool sealed, const std::string& cipher) override {
        onEmbedding_(storedName, sealed, cipher);
    }
    void Notice(const std::string& text) override { window_->_Log(QString::fromStdString(text)); }

  private:
    Tfi* window_;
    QString storedPassword_;
    OnEmbedding onEmbedding_;
};

void Tfi::LogShortPassword(std::string_view password) {
    const std::string warning = ShortPasswordWarning(password);
    if (!warning.empty()) _Log(QStringLiteral("Warning: ") + QString::fromStdString(warning));
}

void Tfi::HideFile() {
    const StoredSettings stored = ReadSettings();
    // A seed that is no permutation (a hand-edited settings file) would hide a file for good;
    // the sealed container takes no seed.
    if (!stored.HidesSealed()) {
        CheckSeedCanHide(state_.Seed,
                         "Please set each of the numbers 0 to 7 once in the Seed dialog.");
    }
    // A second file would overwrite the first before it was ever saved.
    if (!SettleUnsaved()) return;
    // Every file is offered, with or without an extension.
    openFileName_.clear();
    OpenRequest request;
    request.Title = QStringLiteral("Choose the file to hide");
    request.Filters = {FileFilter{QStringLiteral("*.*"), {QStringLiteral("*")}}};
    request.FileName = openFileName_;
    request.Folder = DialogFolder();
    const std::optional<QString> chosen = prompter_.OpenFile(request);
    if (!chosen) return;
    openFileName_ = *chosen;
    // The secret file's folder is never remembered: only pictures' folders are.

    HideRequest hide;
    hide.File = FileNameBytes(*chosen).toStdString();
    hide.Sealed = stored.HidesSealed();
    hide.Settings = ContainerSettingsOf(stored);
    // The seed and magic number in force are the window's, set by the Seed dialog.
    hide.Settings.Seed = state_.Seed;
    hide.Settings.Magic = state_.MagicId;
    // A JPEG cover keeps the sealed file in its own coefficients and is saved as a JPEG again.
    std::shared_ptr<JpegCoefficients> jpeg;
    if (hide.Sealed && state_.CoverCoefficients) {
        jpeg = std::make_shared<JpegCoefficients>(*state_.CoverCoefficients);
    }
    WindowHideCover cover(state_.WorkBitmap, state_.WorkExtras, jpeg.get());
    WindowHideAnswers answers(
        this, QString::fromStdString(stored.Password),
        [&](const std::string& storedName, bool sealed, const std::string& cipher) {
            const QString name = QString::fromStdString(storedName);
            if (!state_.HiddenName.isEmpty()) {
                _Log(QStringLiteral("The hidden file %1 is replaced by %2")
                         .arg(state_.HiddenName, name));
            }
            if (sealed) {
                _Log(QStringLiteral("Flashing %1 (sealed)").arg(name));
                if (jpeg) {
                    _Log(QStringLiteral(
                        "The file goes into the JPEG's own DCT coefficients: save the picture as "
                        "a JPEG. Editing, resizing or re-saving it later loses the file."));
                }
            } else {
                _Log(QStringLiteral("Flashing ") + name);
                _Log(CipherLine(cipher, hide.Settings));
            }
            // From here the picture in memory differs from any saved copy.
            state_.Unsaved = true;
        });
    // Stopped while its pixels change, the picture goes back to this copy (which shares the
    // pixels until the hide writes its own).
    const QImage before = state_.WorkBitmap;
    const bool wasUnsaved = state_.Unsaved;
    HideResult hidden;
    try {
        hidden = RunHideFlow(hide, cover, answers, manager_);
    } catch (const WorkStopped&) {
        state_.WorkBitmap = before;
        state_.Unsaved = wasUnsaved;
        _Log(QStringLiteral("Stopped: the picture is as it was."));
        return;
    } catch (const FileTooBig& tooBig) {
        QString text = QString::fromStdString(tooBig.what());
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        prompter_.Message(MessageKind::Error, QStringLiteral("File is too big"), text);
        return;
    }
    if (hidden.Cancelled) return;
    state_.HiddenCoefficients = jpeg;
    state_.HiddenName = QString::fromStdString(hidden.StoredName);
    image_->SetPicture(state_.WorkBitmap);
    _Log(QStringLiteral("Wrote: %1").arg(hidden.Written));
    OfferToSave();
}

void Tfi::OfferToSave() {
    prompter_.Message(MessageKind::Information, QStringLiteral("File now in image"),
                      QStringLiteral("File has been written to image!"));
    if (prompter_.YesNo(
            QStringLiteral("Saving confirmation"),
            QStringLiteral(
                "File now is hidden to graphic data, do you want to save this image?"))) {
        SavePicture();
    }
}

}  // namespace lumvault
