// The Catch command: the hidden file back out of the working picture.
#include <QFile>
#include <utility>

#include "app/app_defaults.h"
#include "app/secret_text.h"
#include "app/main_window.h"
#include "app/work_progress.h"
#include "container/hidden_file.h"
#include "crypto/cipher_manager.h"
#include "crypto/safe_file.h"
#include "picture/pixel_rows.h"
#include "settings/stored_settings.h"

namespace lumvault {
namespace {

// The stored name's extension from its last ".", dot included; empty without a dot.
QString ExtensionOf(const QString& storedName) {
    const qsizetype dot = storedName.lastIndexOf(u'.');
    return dot < 0 ? QString() : storedName.mid(dot);
}

}  // namespace

void Tfi::RevealFile() {
    const WaitCaption wait(catchb_);
    const StoredSettings stored = StoredSettings::Read(settingsPath_);
    ContainerSettings settings = stored.ToContainer();
    settings.Seed = state_.Seed;
    settings.Magic = state_.MagicId;

    std::optional<FoundContainer> found;
    {
        WorkProgress progress(this);
        progress.SetStage(QStringLiteral("Reading pixels..."));
        found = FindContainer(RowsOf(std::as_const(state_.WorkBitmap)), settings, progress.Rows());
    }
    if (!found) {
        prompter_.Message(MessageKind::Plain, QString::fromLatin1(kProductName),
                          QStringLiteral("No hidden data found!"));
        return;
    }

    const QString storedName = QString::fromStdString(found->Header.ShortName);
    const QString extension = ExtensionOf(storedName);
    SaveRequest request;
    request.Title = QStringLiteral("Choose name for restored file");
    request.Filters = {
        FileFilter{QStringLiteral("*") + extension, {QStringLiteral("*") + extension}}};
    request.FileName = QStringLiteral("restored_") + storedName;
    const std::optional<QString> target = prompter_.SaveFile(request);
    if (!target) return;

    // Asked before anything is written, so that Cancel leaves no file behind.
    std::optional<QString> typed = prompter_.Password(
        QStringLiteral("Input password"), QStringLiteral("password: "),
        QString::fromStdString(stored.Password));
    if (!typed) return;
    const SecretText password(std::move(*typed));

    DecodedFile decoded;
    {
        WorkProgress progress(this);
        progress.SetStage(QStringLiteral("Decrypting..."));
        const ManagerProgress progressTarget(manager_, progress.Bytes());
        decoded = DecodeContainer(std::move(*found), password.Bytes(), settings, manager_);
    }
    if (decoded.Check == CheckResult::Mismatch) {
        _Log(QStringLiteral("Not decoded: wrong password, cipher or mode"));
        prompter_.Message(MessageKind::Error, QStringLiteral("Wrong password"),
                          QStringLiteral("The password, the cipher or the cipher mode is wrong.\r\n"
                                         "The hidden file has not been restored."));
        return;
    }

    // Written whole or not at all: a temporary file in the chosen folder, renamed over the name.
    WriteFileReplacing(QFile::encodeName(*target).toStdString(), decoded.Plain);
    _Log(QStringLiteral("File cached!"));
    _Log(QStringLiteral("Need decoding..."));
    _Log(decoded.Check == CheckResult::Verified ? QStringLiteral("Decoded and verified.")
                                                : QStringLiteral("Maybe decoded..."));
    prompter_.Message(MessageKind::Information, QStringLiteral("File was cached"),
                      QStringLiteral("Hidden file has been cached!"));
}

}  // namespace lumvault
