// SPDX-License-Identifier: GPL-2.0-or-later
// The Flash command: one file, encrypted, into the pixels of the working picture.
#include <fcntl.h>
#include <sys/stat.h>

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "app/main_window.h"
#include "app/password_prompts.h"
#include "app/picture_view.h"
#include "app/secret_text.h"
#include "app/work_progress.h"
#include "container/hidden_file.h"
#include "container/hide_checks.h"
#include "container/sealed_container.h"
#include "container/sealed_file.h"
#include "crypto/cipher_manager.h"
#include "crypto/cipher_mode.h"
#include "crypto/cipher_registry.h"
#include "crypto/errors.h"
#include "picture/native_path.h"
#include "picture/pixel_rows.h"
#include "platform/file_descriptor.h"
#include "platform/safe_file.h"
#include "platform/secure_wipe.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

// Opened without waiting: a FIFO chosen in the dialog would otherwise hold the window until
// something wrote to it. Only a regular file has a size to hide.
std::int64_t FileSizeOf(const QString& fileName) {
    const FileDescriptor file(
        ::open(FileNameBytes(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0) {
        throw EFileError("Cannot open file \"" + fileName.toStdString() + "\". " +
                         std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw EFileError("Cannot open file \"" + fileName.toStdString() +
                         "\". It is not a regular file");
    }
    return status.st_size;
}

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

}  // namespace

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

    if (stored.HidesSealed()) {
        HideSealed(*chosen, stored);
        return;
    }
    const std::int64_t size = FileSizeOf(*chosen);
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

    std::optional<QString> typed =
        AskNewPassword(prompter_, QString::fromStdString(stored.Password));
    if (!typed) return;
    const SecretText password(std::move(*typed));
    LogShortPassword(password.Bytes());

    {
        const WaitCaption wait(flashb_);
        WorkProgress progress(this);
        PreparedContainer prepared;
        // In memory: no encrypted copy of the file ever lands on disk.
        try {
            progress.Run(QStringLiteral("Encrypting..."), [&] {
                // A file that grows past the picture is read no further than it can carry.
                prepared = PrepareContainer(
                    FileNameBytes(*chosen).toStdString(), password.Bytes(), settings, manager_,
                    progress.Control(),
                    static_cast<std::size_t>(LargestFittingFile(settings.Mode, capacity)));
            });
        } catch (const FileTooLarge&) {
            tooBig(ContainerLength(FileSizeOf(*chosen), settings.Mode));
            return;
        }
        // The file may have grown since its size was taken: what decides is the container.
        if (!ContainerFits(static_cast<std::int64_t>(prepared.Bytes.size()), width, height)) {
            SecureZero(prepared.Bytes.data(), prepared.Bytes.size());
            tooBig(static_cast<std::int64_t>(prepared.Bytes.size()));
            return;
        }
        const QString name = QString::fromStdString(prepared.ShortName);
        if (!state_.HiddenName.isEmpty()) {
            _Log(QStringLiteral("The hidden file %1 is replaced by %2")
                     .arg(state_.HiddenName, name));
        }
        _Log(QStringLiteral("Flashing ") + name);
        _Log(CipherLine(manager_.Algorithm(), settings));
        // From here the picture in memory differs from any saved copy.
        state_.Unsaved = true;
        std::int64_t written = 0;
        progress.Run(QStringLiteral("Writing pixels..."), [&] {
            written = EmbedContainer(RowsOf(state_.WorkBitmap), prepared.Bytes.data(),
                                     prepared.Bytes.size(), state_.Seed, progress.Rows());
        });
        state_.HiddenName = name;
        image_->SetPicture(state_.WorkBitmap);
        _Log(QStringLiteral("Wrote: %1").arg(written));
    }
    OfferToSave();
}

void Tfi::HideSealed(const QString& fileName, const StoredSettings& stored) {
    const int width = state_.WorkBitmap.width();
    const int height = state_.WorkBitmap.height();
    const std::int64_t capacity = SealedCapacity(width, height);
    const auto tooBig = [&](std::uint64_t size) {
        QString text = QString::fromStdString(SealedTooBigMessage(size, width, height));
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        prompter_.Message(MessageKind::Error, QStringLiteral("File is too big"), text);
    };
    if (const std::int64_t size = FileSizeOf(fileName); capacity < 0 || size > capacity) {
        tooBig(static_cast<std::uint64_t>(size));
        return;
    }

    std::optional<QString> typed =
        AskNewPassword(prompter_, QString::fromStdString(stored.Password));
    if (!typed) return;
    const SecretText password(std::move(*typed));
    LogShortPassword(password.Bytes());

    {
        const WaitCaption wait(flashb_);
        WorkProgress progress(this);
        SealedSource source;
        struct WipeSource {
            std::vector<std::uint8_t>& bytes;
            ~WipeSource() { SecureZero(bytes.data(), bytes.size()); }
        } wipeSource{source.Bytes};
        try {
            progress.Run(QStringLiteral("Reading the file..."), [&] {
                // A file that grows past the picture is read no further than it can carry.
                source = ReadSealedSource(FileNameBytes(fileName).toStdString(),
                                          static_cast<std::size_t>(capacity));
            });
        } catch (const FileTooLarge&) {
            tooBig(std::max<std::uint64_t>(static_cast<std::uint64_t>(FileSizeOf(fileName)),
                                           static_cast<std::uint64_t>(capacity) + 1));
            return;
        }
        const QString name = QString::fromStdString(SealedStoredName(source.Name));
        if (!state_.HiddenName.isEmpty()) {
            _Log(QStringLiteral("The hidden file %1 is replaced by %2")
                     .arg(state_.HiddenName, name));
        }
        _Log(QStringLiteral("Flashing %1 (sealed)").arg(name));
        // From here the picture in memory differs from any saved copy.
        state_.Unsaved = true;
        progress.Run(QStringLiteral("Sealing..."), [&] {
            SealFile(RowsOf(state_.WorkBitmap), source.Input(), password.Bytes(),
                     [&progress](std::uint64_t done, std::uint64_t total) {
                         progress.Report(static_cast<std::int64_t>(done),
                                         static_cast<std::int64_t>(total));
                     });
        });
        state_.HiddenName = name;
        image_->SetPicture(state_.WorkBitmap);
        _Log(QStringLiteral("Wrote: %1").arg(source.Bytes.size()));
    }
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
