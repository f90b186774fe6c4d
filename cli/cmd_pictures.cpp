// SPDX-License-Identifier: GPL-2.0-or-later
// capacity, hide and reveal: the picture commands.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "cli/arguments.h"
#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/password.h"
#include "cli/picture_session.h"
#include "cli/progress_line.h"
#include "container/hidden_file.h"
#include "container/hide_checks.h"
#include "container/sealed_container.h"
#include "container/sealed_file.h"
#include "container/settings_search.h"
#include "container/short_name.h"
#include "container/work_beside.h"
#include "flows/hide_flow.h"
#include "flows/reveal_flow.h"
#include "picture/native_path.h"
#include "picture/picture_formats.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "picture/pixel_rows.h"
#include "platform/interrupt_cleanup.h"
#include "platform/output_path.h"
#include "platform/safe_file.h"
#include "platform/secure_wipe.h"

namespace lumvault::cli {
namespace {

QImage LoadPicture(const std::string& path) {
    EnsureGuiApplicationFor(path);
    return LoadPictureAt(path);
}

CoverPicture LoadCoverWithExtras(const std::string& path, bool keepMetadata) {
    EnsureGuiApplicationFor(path);
    LoadOptions options;
    options.KeepMetadata = keepMetadata;
    return LoadCoverAt(path, options);
}

// Without --force the picture takes its name only while the name is free: another command may
// have made a file of that name while this one worked, and that file is not replaced.
void SavePicture(const QImage& image, const std::string& path, TiffCompression compression,
                 const CoverExtras& extras, bool force) {
    EnsureGuiApplicationFor(path);
    if (force) {
        SavePictureAt(image, path, compression, extras);
        return;
    }
    const std::string pending = PendingNameBeside(path);
    RemovedOnInterrupt guard(pending);
    try {
        SavePictureAt(image, pending, compression, extras);
        MoveIntoPlace(pending, path, Existing::Keep);
    } catch (...) {
        ::unlink(pending.c_str());
        throw;
    }
}

Existing WhenItExists(bool force) {
    return force ? Existing::Replace : Existing::Keep;
}

void CheckOutputKind(const std::string& out) {
    const PictureFormat* format = PictureFormatOfPath(QString::fromStdString(out));
    if (format == nullptr || format->Save == nullptr) {
        throw UsageError("cannot save '" + out + "': use " + SavableExtensions().toStdString() +
                         " (lossy formats destroy hidden data)");
    }
}

// What the output's format cannot keep of the cover, and what of its metadata could not be
// read to keep, said on standard error.
void NoteWhatTheOutputDrops(const std::string& out, const CoverExtras& extras) {
    for (const QString& left : extras.Metadata.LeftBehind) {
        std::cerr << "Note: not copied from the cover: " << left.toStdString() << "\n";
    }
    const PictureFormat* format = PictureFormatOfPath(QString::fromStdString(out));
    if (format == nullptr || format->KeepsExtras) return;
    const std::string name =
        QString::fromLatin1(format->Name.data(), format->Name.size()).toUpper().toStdString();
    if (extras.HasTransparency()) {
        std::cerr << "Note: " << name
                  << " has no transparency; the cover's alpha channel is not saved\n";
    }
    if (!extras.Metadata.IsEmpty()) {
        std::cerr << "Note: " << name
                  << " holds no EXIF or XMP; the cover's metadata is not saved\n";
    }
}

// A FIFO would block for ever and a device read until memory runs out.
void CheckRegularFile(const std::string& path, const char* option) {
    if (!IsRegularOrAbsent(path)) {
        throw UsageError(std::string(option) + " '" + path + "' is not a regular file");
    }
}

// The password file is an input too: replacing it would lose the password.
void AddPasswordInput(std::vector<NamedInput>& inputs, const PasswordOptions& password) {
    if (password.File && !PasswordFromStandardInput(password)) {
        inputs.push_back({"--password-file", *password.File});
    }
}

struct CapacityOptions {
    std::string Image;
    bool Bytes = false;
};

OptionTable SetupCapacity(CapacityOptions& o) {
    OptionTable table("capacity", "how much a picture can hide",
                      "Prints the picture's room (width x height - 24 bytes), the largest file "
                      "the\nclassic container takes (room - 24) and the largest file the "
                      "sealed container\ntakes, one labelled line each. With --bytes, the "
                      "three numbers alone, one a line\nand in that order, for scripts.\n");
    table.Required(o.Image, "image", "IMG", "the picture");
    table.Switch(o.Bytes, "bytes", "print the three numbers alone, for scripts");
    return table;
}

int RunCapacity(CapacityOptions& o) {
    CheckRegularFile(o.Image, "--image");
    const QImage image = LoadPicture(o.Image);
    // A picture smaller than a header has no room at all, not a negative one.
    const std::int64_t room =
        std::max<std::int64_t>(0, HideCapacity(image.width(), image.height()));
    const std::int64_t classic = std::max<std::int64_t>(0, room - kHeaderSize);
    const std::int64_t sealed =
        std::max<std::int64_t>(0, SealedCapacity(image.width(), image.height()));
    if (o.Bytes) {
        std::cout << room << '\n' << classic << '\n' << sealed << '\n';
        return 0;
    }
    std::cout << "Room in the picture: " << room << " bytes\n"
              << "Largest classic file: " << classic << " bytes\n"
              << "Largest sealed file: " << sealed << " bytes\n";
    return 0;
}

struct HideOptions {
    std::string Cover;
    std::string File;
    std::string Out;
    PasswordOptions Password;
    ChoiceOptions Choices;
    std::optional<std::string> Compression;
    bool Force = false;
    bool Quiet = false;
    bool KeepMetadata = false;
};

OptionTable SetupHide(HideOptions& o) {
    OptionTable table("hide", "hide a file in a picture",
                      "Encrypts FILE and hides it in the pixels of IMG, then saves the picture as "
                      "OUT\n(" +
                          SavableExtensions().toStdString() +
                          "; lossy formats would destroy the hidden bits).\nThe cover's "
                          "transparency and colour profile go into PNG, TIFF and WebP; the\n"
                          "picture is saved upright, without an orientation tag.\nDefaults come "
                          "from the desktop program's settings file, else are built in.\n");
    table.Required(o.Cover, "cover", "IMG", "the cover picture");
    table.Required(o.File, "file", "FILE", "the file to hide");
    table.Required(o.Out, "out", "OUT", "the picture to save");
    AddPasswordOption(table, o.Password);
    AddChoiceOptions(table, o.Choices);
    AddFormatOption(table, o.Choices);
    table.Optional(o.Compression, "compression", "lzw|deflate|adobe-deflate|pixarlog",
                   "TIFF compression");
    table.Switch(o.KeepMetadata, "keep-metadata",
                 "copy the cover's EXIF and XMP (less orientation and thumbnail) into PNG, TIFF "
                 "or WebP; they may tell where and when a photo was taken");
    AddForceOption(table, o.Force);
    AddQuietOption(table, o.Quiet);
    return table;
}

// The cover, loaded when the hide flow asks: beside the encryption of a small file.
class CliHideCover final : public HideCover {
  public:
    explicit CliHideCover(const HideOptions& o) : o_(o) {}
    bool Loaded() const override { return loaded_; }
    void Load() override {
        cover_ = LoadCoverWithExtras(o_.Cover, o_.KeepMetadata);
        loaded_ = true;
    }
    PixelRows Rows() override { return RowsOf(cover_.Bitmap); }
    CoverPicture& Picture() { return cover_; }

  private:
    const HideOptions& o_;
    CoverPicture cover_;
    bool loaded_ = false;
};

// The hide flow's questions, answered by the options and the terminal.
class CliHideAnswers final : public HideAnswers {
  public:
    CliHideAnswers(const HideOptions& o, const HideCover& cover, ProgressLine& progress)
        : o_(o), cover_(cover), progress_(progress) {}

    std::optional<std::string> NewPassword() override {
        progress_.Pause();  // before a password prompt
        return ReadPassword(o_.Password, PasswordUse::New);
    }
    void Run(HideStep step, const std::function<void(const WorkControl&)>& work) override {
        const auto stepping = [this](const char* name) {
            return WorkControl([this, name](std::int64_t done, std::int64_t total) {
                progress_.Step(name, done, total);
            });
        };
        switch (step) {
            case HideStep::Loading:
                progress_.Phase("loading");
                work(WorkControl());
                return;
            case HideStep::ReadingFile:
                work(WorkControl());
                return;
            case HideStep::Encrypting:
                // The cover may be decoding beside the encryption.
                if (!cover_.Loaded()) progress_.Phase("loading");
                work(stepping("encrypting"));
                return;
            case HideStep::WritingPixels:
                work(stepping("writing pixels"));
                return;
            case HideStep::Sealing:
                progress_.Phase("sealing");
                work(WorkControl());
                return;
        }
    }

  private:
    const HideOptions& o_;
    const HideCover& cover_;
    ProgressLine& progress_;
};

int RunHide(HideOptions& o) {
    const std::string& out = o.Out;
    CheckOutputKind(out);
    CheckRegularFile(o.File, "--file");
    CheckRegularFile(o.Cover, "--cover");
    std::vector<NamedInput> inputs = {{"--file", o.File}, {"--cover", o.Cover}};
    AddPasswordInput(inputs, o.Password);
    CheckOutput(out, o.Force, inputs);
    const HideRevealChoices choices = ResolveChoices(o.Choices);
    // The sealed container takes no seed.
    if (!choices.Sealed) {
        CheckSeedCanHide(choices.Container.Seed,
                         "Give --seed with each of 0..7 once, or set the seed in the desktop "
                         "program's Seed dialog.");
    }
    auto compression = static_cast<TiffCompression>(choices.TiffCompressionIndex);
    if (const auto& name = o.Compression) {
        auto parsed = TiffCompressionFromName(*name);
        if (!parsed)
            throw UsageError("unknown compression '" + *name +
                             "' (use lzw, deflate, adobe-deflate or pixarlog)");
        compression = *parsed;
    }

    HideRequest request;
    request.File = o.File;
    request.Sealed = choices.Sealed;
    request.Settings = choices.Container;
    CliHideCover cover(o);
    ProgressLine progress(o.Quiet);
    CliHideAnswers answers(o, cover, progress);
    TCipherManager manager;
    const HideResult hidden = RunHideFlow(request, cover, answers, manager);
    progress.Phase("saving");
    SavePicture(cover.Picture().Bitmap, out, compression, cover.Picture().Extras, o.Force);
    progress.Finish();
    if (!o.Quiet) {
        NoteWhatTheOutputDrops(out, cover.Picture().Extras);
        std::cout << (choices.Sealed ? "Sealed " : "Flashing ") << hidden.StoredName
                  << "\nWrote: " << hidden.Written << "\nSaved to " << out << "\n";
    }
    return 0;
}

struct RevealOptions {
    std::string Image;
    std::string Out;
    PasswordOptions Password;
    ChoiceOptions Choices;
    bool Force = false;
    bool Quiet = false;
    bool Search = false;
    bool NoSearch = false;
};

OptionTable SetupReveal(RevealOptions& o) {
    OptionTable table(
        "reveal", "get a hidden file back from a picture",
        "Reads the hidden file from IMG, decrypts it and writes it to FILE, or into FOLDER\n"
        "under its stored name. The classic container is tried with these settings, then\n"
        "the sealed container with the password alone, then the seed, cipher and mode a\n"
        "classic container was hidden with are searched (with the same magic) and what\n"
        "was found is printed on standard error:\n"
        "'found: seed ...  magic ...  cipher ...  mode ...'. A password that nothing\n"
        "matches is reported and nothing is written. Containers without a stored check\n"
        "cannot be searched for cipher and mode. An existing file is replaced only with\n"
        "--force.\n");
    table.Required(o.Image, "image", "IMG", "the picture holding the file");
    table.Required(o.Out, "out", "FILE|FOLDER", "where to write the file");
    AddPasswordOption(table, o.Password);
    AddChoiceOptions(table, o.Choices);
    AddForceOption(table, o.Force);
    AddQuietOption(table, o.Quiet);
    table.Switch(o.Search, "search", "search first and say what was found");
    table.Switch(o.NoSearch, "no-search",
                 "no search: the given settings and the sealed container only");
    return table;
}

// Where a revealed file goes: the file --out names, or into the folder it names under the
// name the picture stored. Checked before the password is asked, and again once the name is
// known; the picture's choice of name never replaces a link or a hidden file.
class RevealOutput {
  public:
    explicit RevealOutput(const RevealOptions& o) : o_(o), intoFolder_(IsFolder(o.Out)) {
        inputs_ = {{"--image", o.Image}};
        AddPasswordInput(inputs_, o.Password);
        if (intoFolder_) {
            CheckOutputFolder(o.Out);
        } else {
            CheckOutput(o.Out, o.Force, inputs_);
        }
    }

    // The path to write, for the name the picture stored (used only when --out is a folder).
    std::string PathFor(const std::string& usableName) const {
        if (!intoFolder_) {
            CheckOutput(o_.Out, o_.Force, inputs_);
            return o_.Out;
        }
        CheckStoredNameOutput(o_.Out, usableName, o_.Force);
        std::string path = (std::filesystem::path(o_.Out) / usableName).string();
        CheckOutput(path, o_.Force, inputs_);
        return path;
    }

  private:
    static bool IsFolder(const std::string& path) {
        std::error_code ec;
        return std::filesystem::is_directory(path, ec);
    }

    const RevealOptions& o_;
    bool intoFolder_;
    std::vector<NamedInput> inputs_;
};

// The reveal flow's questions, answered by the options and the terminal.
class CliRevealAnswers final : public RevealAnswers {
  public:
    CliRevealAnswers(const RevealOptions& o, const RevealOutput& output, ProgressLine& progress)
        : o_(o), output_(output), progress_(progress) {}

    std::optional<std::string> Password() override {
        progress_.Pause();  // before a password prompt
        return ReadPassword(o_.Password, PasswordUse::Existing);
    }
    // Unless --no-search, the search runs when it is needed, without a question.
    bool SearchOtherSettings() override { return true; }
    std::optional<RevealTarget> Target(const std::string& usableName, bool /*sealed*/) override {
        const std::string name = usableName.empty() ? UsableStoredName(usableName) : usableName;
        return RevealTarget{output_.PathFor(name), WhenItExists(o_.Force)};
    }
    void Run(RevealStep step, const std::function<void(const WorkControl&)>& work) override {
        if (step != RevealStep::Searching) {
            work(WorkControl());
            return;
        }
        // What the search tries, with its percent, on the progress line (a terminal only).
        work(WorkControl([this](std::int64_t done, std::int64_t total) {
            progress_.Step(searching_, done, total);
        }));
    }
    void SearchingSeed(std::size_t index, std::size_t count, const BitSeed& seed) override {
        searching_ = "searching seed " + std::to_string(index + 1) + " of " +
                     std::to_string(count) + " (" + SeedText(seed) + "), every cipher and mode";
    }

  private:
    const RevealOptions& o_;
    const RevealOutput& output_;
    ProgressLine& progress_;
    std::string searching_ = "searching";
};

int RunReveal(RevealOptions& o) {
    if (o.Search && o.NoSearch) throw UsageError("--search and --no-search exclude each other");
    RevealRequest request;
    request.Search = o.Search     ? SearchUse::Always
                     : o.NoSearch ? SearchUse::Never
                                  : SearchUse::WhenNeeded;
    request.Settings = ResolveChoices(o.Choices).Container;
    CheckRegularFile(o.Image, "--image");
    const RevealOutput output(o);
    RequirePasswordSource(o.Password);
    ProgressLine progress(o.Quiet);
    progress.Phase("loading");
    const QImage image = LoadPicture(o.Image);
    request.Pixels = RowsOf(image);
    CliRevealAnswers answers(o, output, progress);
    const RevealResult revealed = RunRevealFlow(request, answers);
    progress.Finish();
    if (revealed.FoundSettings) {
        std::cerr << "found: " << DescribeSettings(*revealed.FoundSettings) << "\n";
    }
    for (const std::string& note : revealed.Notes) std::cerr << note << "\n";
    if (revealed.Bounded) {
        std::cerr << "Not searched further: give --search to try all settings (it can take "
                     "long).\n";
    }
    switch (revealed.Result) {
        case RevealResult::Kind::Cancelled:
        case RevealResult::Kind::NoHiddenData:
            throw std::runtime_error("No hidden data found!");
        case RevealResult::Kind::NoSealedFile:
            throw std::runtime_error(kNoSealedFileMessage);
        case RevealResult::Kind::WrongPassword:
        case RevealResult::Kind::SearchStopped:
            throw std::runtime_error(
                "The password, cipher or mode is wrong: the decrypted file does not match its "
                "check. Nothing was written.");
        case RevealResult::Kind::Revealed:
        case RevealResult::Kind::SealedRevealed:
            break;
    }
    if (!o.Quiet) {
        std::cout << (revealed.Verified ? "Decoded and verified: " : "Maybe decoded: ")
                  << revealed.WrittenTo << "\n";
    }
    return 0;
}

}  // namespace

Command CapacityCommand() {
    return MakeCommand(SetupCapacity, RunCapacity);
}

Command HideCommand() {
    return MakeCommand(SetupHide, RunHide);
}

Command RevealCommand() {
    return MakeCommand(SetupReveal, RunReveal);
}

}  // namespace lumvault::cli
