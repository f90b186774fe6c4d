// SPDX-License-Identifier: GPL-2.0-or-later
// hide: a file into a picture, saved under a new name; the hide flow answered by the options.
#include <functional>
#include <iostream>
#include <optional>

#include "cli/arguments.h"
#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/password.h"
#include "cli/picture_session.h"
#include "cli/progress_line.h"
#include "cli/value_lists.h"
#include "container/hide_checks.h"
#include "crypto/cipher_manager.h"
#include "flows/hide_flow.h"
#include "picture/picture_formats.h"
#include "picture/pixel_rows.h"
#include "picture/tiff/tiff_compressions.h"

namespace lumvault::cli {
namespace {

struct HideOptions {
    std::string Cover;
    std::string File;
    std::string Out;
    PasswordOptions Password;
    ChoiceOptions Choices;
    std::optional<TiffCompression> Compression;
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
    table.Choice(o.Compression, "compression", CompressionWords(), "TIFF compression");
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
    bool Palette() const override { return cover_.Extras.PaletteCover; }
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

    void Notice(const std::string& text) override {
        progress_.Pause();
        std::cerr << "lumvault-cli: warning: " << text << "\n";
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
    if (const auto& chosen = o.Compression) compression = *chosen;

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

}  // namespace

Command HideCommand() {
    return MakeCommand(SetupHide, RunHide);
}

}  // namespace lumvault::cli
