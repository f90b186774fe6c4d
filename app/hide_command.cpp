// The Flash command: one file, encrypted, into the pixels of the working picture.
#include <QFile>
#include <utility>

#include "app/main_window.h"
#include "app/picture_view.h"
#include "app/secret_text.h"
#include "app/work_progress.h"
#include "container/hidden_file.h"
#include "container/hide_checks.h"
#include "crypto/cipher_manager.h"
#include "crypto/errors.h"
#include "crypto/secure_wipe.h"
#include "picture/pixel_rows.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

std::int64_t FileSizeOf(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EFileError("Cannot open file \"" + fileName.toStdString() + "\". " +
                         file.errorString().toStdString());
    }
    return file.size();
}

}  // namespace

void Tfi::HideFile() {
    // A seed that is no permutation (a hand-edited settings file) would hide a file for good.
    CheckSeedCanHide(state_.Seed, "Please set each of the numbers 0 to 7 once in the Seed dialog.");
    // Every file is offered, with or without an extension.
    openFileName_.clear();
    const std::optional<QString> chosen = prompter_.OpenFile(
        QString(), {FileFilter{QStringLiteral("*.*"), {QStringLiteral("*")}}}, openFileName_);
    if (!chosen) return;
    openFileName_ = *chosen;

    const std::int64_t size = FileSizeOf(*chosen);
    const StoredSettings stored = StoredSettings::Read(settingsPath_);
    ContainerSettings settings = stored.ToContainer();
    // The seed and magic number in force are the window's, set by the Seed dialog.
    settings.Seed = state_.Seed;
    settings.Magic = state_.MagicId;
    const std::int64_t capacity = state_.HideCapacity();
    const auto tooBig = [&](std::int64_t length) {
        QString text = QString::fromStdString(TooBigMessage(length, capacity));
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        prompter_.Message(MessageKind::Error, QStringLiteral("File is too big"), text);
    };
    const int width = state_.WorkBitmap.width();
    const int height = state_.WorkBitmap.height();
    if (const std::int64_t length = ContainerLength(size, settings.Mode);
        !ContainerFits(length, width, height)) {
        tooBig(length);
        return;
    }

    std::optional<QString> typed = prompter_.Password(
        QStringLiteral("Input password"), QStringLiteral("password: "),
        QString::fromStdString(stored.Password));
    if (!typed) return;
    const SecretText password(std::move(*typed));

    {
        const WaitCaption wait(flashb_);
        WorkProgress progress(this);
        progress.SetStage(QStringLiteral("Encrypting..."));
        PreparedContainer prepared;
        {
            const ManagerProgress target(manager_, progress.Bytes());
            // In memory: no encrypted copy of the file ever lands on disk.
            prepared = PrepareContainer(QFile::encodeName(*chosen).toStdString(),
                                        password.Bytes(), settings, manager_);
        }
        // The file may have grown since its size was taken: what decides is the container.
        if (!ContainerFits(static_cast<std::int64_t>(prepared.Bytes.size()), width, height)) {
            SecureZero(prepared.Bytes.data(), prepared.Bytes.size());
            tooBig(static_cast<std::int64_t>(prepared.Bytes.size()));
            return;
        }
        _Log(QStringLiteral("Flashing ") + QString::fromStdString(prepared.ShortName));
        progress.SetStage(QStringLiteral("Writing pixels..."));
        const std::int64_t written =
            EmbedContainer(RowsOf(state_.WorkBitmap), prepared.Bytes.data(), prepared.Bytes.size(),
                           state_.Seed, progress.Rows());
        image_->SetPicture(state_.WorkBitmap);
        _Log(QStringLiteral("Wrote: %1").arg(written));
    }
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
