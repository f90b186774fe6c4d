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
#include "container/sealed_container.h"
#include "container/sealed_file.h"
#include "container/sealed_info.h"
#include "container/settings_search.h"
#include "container/short_name.h"
#include "crypto/cipher_manager.h"
#include "picture/native_path.h"
#include "picture/pixel_rows.h"
#include "platform/output_path.h"
#include "platform/safe_file.h"
#include "platform/secure_wipe.h"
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

struct WipedPlain {
    DecodedFile Decoded;
    ~WipedPlain() { SecureZero(Decoded.Plain.data(), Decoded.Plain.size()); }
};

}  // namespace

void Tfi::RevealFile() {
    const StoredSettings stored = ReadSettings();
    ContainerSettings settings = stored.ToContainer();
    settings.Seed = state_.Seed;
    settings.Magic = state_.MagicId;
    const ConstPixelRows pixels = RowsOf(std::as_const(state_.WorkBitmap));

    std::optional<FoundContainer> found;
    std::vector<SeedCandidate> candidates;
    {
        const WaitCaption wait(catchb_);
        WorkProgress progress(this);
        progress.Run(QStringLiteral("Reading pixels..."), [&] {
            found = FindContainer(pixels, settings, progress.Control());
            // Another seed may have written the header: the search finds it by the magic.
            if (!found) candidates = FindSeedCandidates(pixels, settings.Seed, settings.Magic);
        });
    }
    bool searching = false;
    HiddenFileHeader header;
    // The sealed container comes after the classic one under the settings in force and before
    // the search; only the password tells whether the picture holds one.
    const bool sealedRoom =
        SealedCapacity(state_.WorkBitmap.width(), state_.WorkBitmap.height()) >= 0;
    std::optional<SecretText> password;
    if (found) {
        header = found->Header;
    } else {
        if (candidates.empty() && !sealedRoom) {
            prompter_.Message(MessageKind::Plain, QString::fromLatin1(kProductName),
                              QStringLiteral("No hidden data found!"));
            return;
        }
        if (sealedRoom) {
            std::optional<QString> typed =
                AskPassword(prompter_, QString::fromStdString(stored.Password));
            if (!typed) return;
            password.emplace(std::move(*typed));
            if (RevealSealed(password->Bytes(), std::nullopt)) return;
            if (candidates.empty()) {
                // The same answer as for a sealed picture and a wrong password.
                prompter_.Message(MessageKind::Plain, QString::fromLatin1(kProductName),
                                  QString::fromLatin1(kNoSealedFileMessage));
                return;
            }
        }
        if (!AskToSearch(prompter_)) {
            prompter_.Message(MessageKind::Plain, QString::fromLatin1(kProductName),
                              QStringLiteral("No hidden data found!"));
            return;
        }
        searching = true;
        header = candidates.front().Header;
    }

    // The name comes from the picture (the one a search found too): only a plain 8.3 name is
    // offered as it is.
    const std::string& shortName = header.ShortName;
    const QString storedName =
        shortName.empty() ? QString() : QString::fromStdString(UsableStoredName(shortName));
    const QString extension = ExtensionOf(storedName);
    SaveRequest request;
    request.Title = QStringLiteral("Choose name for restored file");
    request.Filters = {
        FileFilter{QStringLiteral("*") + extension, {QStringLiteral("*") + extension}}};
    request.FileName = QStringLiteral("restored_") + storedName;
    request.Folder = DialogFolder();
    const std::optional<QString> target = prompter_.SaveFile(request);
    if (!target) return;
    // A device, FIFO, folder or read-only file is refused before the password is asked.
    CheckOutputPath(FileNameBytes(*target).toStdString(), true);

    // Asked before anything is written, so that Cancel leaves no file behind.
    if (!password) {
        std::optional<QString> typed =
            AskPassword(prompter_, QString::fromStdString(stored.Password));
        if (!typed) return;
        password.emplace(std::move(*typed));
    }

    WipedPlain revealed;
    DecodedFile& decoded = revealed.Decoded;
    SearchOptions searchOptions;
    if (found) {
        const WaitCaption wait(catchb_);
        WorkProgress progress(this);
        progress.Run(QStringLiteral("Decrypting..."), [&] {
            decoded = DecodeContainer(std::move(*found), password->Bytes(), settings, manager_,
                                      progress.Control());
            if (decoded.Check == CheckResult::Mismatch) {
                SecureZero(decoded.Plain.data(), decoded.Plain.size());
            }
        });
    }
    if (found && decoded.Check == CheckResult::Mismatch) {
        if (sealedRoom && RevealSealed(password->Bytes(), *target)) return;
        if (!AskToSearch(prompter_)) {
            ReportWrongPassword(prompter_);
            return;
        }
        searching = true;
        searchOptions.ConfiguredTried = true;
    }

    std::optional<ContainerSettings> foundSettings;
    std::int64_t pairsTried = 0;
    if (searching) {
        SettingsSearchResult searched;
        bool decodedWithoutCheck = false;
        {
            const WaitCaption wait(catchb_);
            WorkProgress progress(this);
            // Cancel asks the search to stop; it checks the request on its own threads.
            progress.AllowCancel();
            const WorkControl control = progress.Control();
            try {
                progress.Run(QStringLiteral("Searching the settings..."), [&] {
                    searched =
                        SearchSettings(pixels, password->Bytes(), settings, control, searchOptions);
                    if (searched.Outcome != SearchOutcome::NoCheck) return;
                    // The magic gives the seed; cipher and mode can only be the configured ones.
                    auto container = FindContainer(pixels, searched.Settings, control);
                    if (!container) return;
                    decoded = DecodeContainer(std::move(*container), password->Bytes(),
                                              searched.Settings, manager_, control);
                    decodedWithoutCheck = true;
                });
            } catch (const WorkStopped&) {
                // Cancelled after the search, while the file it found was read or decrypted.
                searched.Outcome = SearchOutcome::Stopped;
            }
        }
        switch (searched.Outcome) {
            case SearchOutcome::Found:
                decoded.Plain = std::move(searched.Plain);
                decoded.Check = CheckResult::Verified;
                foundSettings = searched.Settings;
                pairsTried = searched.PairsTried;
                break;
            case SearchOutcome::NoCheck:
                _Log(
                    QStringLiteral("The hidden file stores no check: its cipher and mode "
                                   "cannot be searched."));
                if (!decodedWithoutCheck) return;
                foundSettings = searched.Settings;
                break;
            case SearchOutcome::Stopped:
                _Log(QStringLiteral("Search stopped."));
                return;
            case SearchOutcome::Bounded:
                _Log(
                    QStringLiteral("Not searched further: the picture fits too many settings "
                                   "to try them all."));
                ReportWrongPassword(prompter_);
                return;
            case SearchOutcome::NoContainer:
            case SearchOutcome::NotFound:
                ReportWrongPassword(prompter_);
                return;
        }
    }

    {
        // Written whole or not at all: a temporary file in the chosen folder, renamed over the
        // name.
        const WaitCaption wait(catchb_);
        WorkProgress progress(this);
        progress.Run(QStringLiteral("Writing the file..."), [&] {
            WriteFileReplacing(FileNameBytes(*target).toStdString(), decoded.Plain);
        });
    }

    _Log(QStringLiteral("File cached!"));
    _Log(QStringLiteral("Need decoding..."));
    _Log(decoded.Check == CheckResult::Verified ? QStringLiteral("Decoded and verified.")
                                                : QStringLiteral("Maybe decoded..."));
    _Log(QStringLiteral("Restored to ") + QFileInfo(*target).absoluteFilePath());
    if (foundSettings) {
        _Log(QStringLiteral("Found: ") + QString::fromStdString(DescribeSettings(*foundSettings)));
    }
    if (pairsTried > 0) {
        // Each setting tried is one more chance for a wrong password to pass the 24-bit check.
        _Log(QStringLiteral("Found by the search: %1 settings were tried, and a wrong password "
                            "matches one of that many checks about once in %2 searches. If the "
                            "file is not what was hidden, the password was wrong.")
                 .arg(pairsTried)
                 .arg(ChanceMatchOneIn(pairsTried)));
    }
    prompter_.Message(MessageKind::Information, QStringLiteral("File was cached"),
                      QStringLiteral("Hidden file has been cached!"));
    if (foundSettings && prompter_.YesNo(QStringLiteral("Settings found"),
                                         QStringLiteral("The picture was hidden with other "
                                                        "settings. Make them the current "
                                                        "settings?"))) {
        MakeCurrent(*foundSettings);
    }
}

bool Tfi::RevealSealed(std::string_view password, const std::optional<QString>& target) {
    std::optional<SealedFile> sealed;
    {
        const WaitCaption wait(catchb_);
        WorkProgress progress(this);
        progress.Run(QStringLiteral("Opening the sealed container..."), [&] {
            sealed = OpenSealedFile(RowsOf(std::as_const(state_.WorkBitmap)), password,
                                    [&progress](std::uint64_t done, std::uint64_t total) {
                                        progress.Report(static_cast<std::int64_t>(done),
                                                        static_cast<std::int64_t>(total));
                                    });
        });
    }
    if (!sealed) return false;
    struct WipeSealed {
        std::vector<std::uint8_t>& bytes;
        ~WipeSealed() { SecureZero(bytes.data(), bytes.size()); }
    } wipe{sealed->Bytes};

    QString where;
    if (target) {
        where = *target;
    } else {
        // The full name the file was hidden under, when it is a plain file name.
        const QString storedName = QString::fromStdString(UsableSealedName(sealed->Info.Name));
        const QString extension = ExtensionOf(storedName);
        SaveRequest request;
        request.Title = QStringLiteral("Choose name for restored file");
        request.Filters = {
            FileFilter{QStringLiteral("*") + extension, {QStringLiteral("*") + extension}}};
        request.FileName = storedName;
        request.Folder = DialogFolder();
        const std::optional<QString> chosen = prompter_.SaveFile(request);
        if (!chosen) return true;
        CheckOutputPath(FileNameBytes(*chosen).toStdString(), true);
        where = *chosen;
    }
    {
        const WaitCaption wait(catchb_);
        WorkProgress progress(this);
        progress.Run(QStringLiteral("Writing the file..."), [&] {
            const std::string path = FileNameBytes(where).toStdString();
            WriteFileReplacing(path, sealed->Bytes);
            SetModifiedTime(path, sealed->Info.ModifiedSeconds, sealed->Info.ModifiedNanoseconds);
        });
    }
    _Log(QStringLiteral("File cached!"));
    _Log(QStringLiteral("Need decoding..."));
    _Log(QStringLiteral("Decoded and verified."));
    _Log(QStringLiteral("Restored to ") + QFileInfo(where).absoluteFilePath());
    prompter_.Message(MessageKind::Information, QStringLiteral("File was cached"),
                      QStringLiteral("Hidden file has been cached!"));
    return true;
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
