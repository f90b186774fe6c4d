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
#include "picture/raster/jpeg_planes.h"
#include "picture/tiff/tiff_compressions.h"

namespace lumvault::cli {
namespace {

// Hides a file in a cover picture and saves the result under a new name. RunHide checks names,
// files and options first, then lets RunHideFlow drive the work through two objects: CliHideCover
// loads the cover when asked, and CliHideAnswers supplies the password, progress and warnings. The
// output name picks one of two paths. A JPEG output carries the file in the cover's coefficients,
// another format in its pixels, and the loading, checking and saving code must agree on that
// choice.
struct HideOptions {
    std::string Cover;
    std::string File;
    std::string Out;
    PasswordOptions Password;
    ChoiceOptions Choices;
    // Unset means that the compression from the resolved settings applies; RunHide lets a given
    // value override it.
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
                          "; lossy formats would destroy the hidden bits).\nA JPEG cover saved as "
                          "a .jpg or .jpeg OUT stays a JPEG: the sealed container\nhides the "
                          "file in its DCT coefficients, which any re-save or resize loses.\nThe "
                          "cover's "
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

// The cover, loaded when the hide flow asks: beside the encryption of a small file. For a JPEG
// output, the JPEG cover's coefficients instead of its pixels.
class CliHideCover final : public HideCover {
  public:
    CliHideCover(const HideOptions& o, bool jpeg) : o_(o), jpeg_(jpeg) {}
    bool Loaded() const override { return loaded_; }
    void Load() override {
        // Fills just one of the two representations. In JPEG mode cover_ stays default-made, so
        // Rows and Picture have nothing of the cover to offer; in pixel mode the same holds for
        // Coefficients and Jpeg.
        if (jpeg_) {
            coefficients_ = LoadJpegCoefficients(o_.Cover);
            planes_ = CoefficientPlanesOf(coefficients_);
        } else {
            cover_ = LoadCoverWithExtras(o_.Cover, o_.KeepMetadata);
        }
        // Set last, so a load that throws leaves Loaded() false.
        loaded_ = true;
    }
    PixelRows Rows() override { return RowsOf(cover_.Bitmap); }
    bool Palette() const override { return cover_.Extras.PaletteCover; }
    std::span<const CoefficientPlane> Coefficients() override { return planes_; }
    CoverPicture& Picture() { return cover_; }
    const JpegCoefficients& Jpeg() const { return coefficients_; }

  private:
    // A reference, so the options must outlive this object; RunHide's caller owns them for the
    // whole run.
    const HideOptions& o_;
    bool jpeg_;
    CoverPicture cover_;
    JpegCoefficients coefficients_;
    std::vector<CoefficientPlane> planes_;
    bool loaded_ = false;
};

// A JPEG output keeps the file in a JPEG cover's coefficients, which only the sealed container
// writes.
void CheckJpegOutput(const HideOptions& o, bool sealed) {
    // Two separate conditions for a JPEG output: the cover must be a JPEG by its path, and the
    // container must be sealed. RunHide calls this twice, first with sealed given as true so that
    // just the cover is tested, then with the container the settings resolved to.
    if (!IsJpegPath(QString::fromStdString(o.Cover))) {
        throw UsageError("cannot save '" + o.Out +
                         "': a JPEG output needs a JPEG cover, whose DCT coefficients carry the "
                         "file; use " +
                         SavableExtensions().toStdString() +
                         " (lossy formats destroy hidden data)");
    }
    if (!sealed) {
        throw UsageError("cannot save '" + o.Out +
                         "' as a JPEG: the classic container lives in pixels, which a JPEG does "
                         "not keep; use --format sealed or " +
                         SavableExtensions().toStdString());
    }
}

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
        // Builds a progress callback for one step. The inner lambda captures the name pointer by
        // value because it runs after this lambda has returned; the names passed in are string
        // literals, which live as long as the program.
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
            // Reading the file shows no phase of its own, so the line keeps what it showed before.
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
            // Sealing reports no steps, so a phase name stands in for a percentage.
            case HideStep::Sealing:
                progress_.Phase("sealing");
                work(WorkControl());
                return;
        }
    }

    void Notice(const std::string& text) override {
        // Pauses the progress line first so that the warning does not land in the middle of it.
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
    const bool jpeg = IsJpegPath(QString::fromStdString(out));
    // CheckOutputKind judges whether a format can be saved from pixels; a JPEG output does not go
    // that way and has its own check.
    if (!jpeg) CheckOutputKind(out);
    // Only the cover's name decides whether a JPEG output can be had: checked before any file.
    if (jpeg && !IsJpegPath(QString::fromStdString(o.Cover))) CheckJpegOutput(o, true);
    CheckRegularFile(o.File, "--file");
    CheckRegularFile(o.Cover, "--cover");
    std::vector<NamedInput> inputs = {{"--file", o.File}, {"--cover", o.Cover}};
    AddPasswordInput(inputs, o.Password);
    CheckOutput(out, o.Force, inputs);
    const HideRevealChoices choices = ResolveChoices(o.Choices);
    // The cover's name has passed by now, so what can still fail here is a classic container
    // chosen by option or settings file. That is known only after ResolveChoices.
    if (jpeg) CheckJpegOutput(o, choices.Sealed);
    // The sealed container takes no seed.
    if (!choices.Sealed) {
        CheckSeedCanHide(choices.Container.Seed,
                         "Give --seed with each of 0..7 once, or set the seed in the desktop "
                         "program's Seed dialog.");
    }
    // The settings supply a starting value and --compression, when given, wins.
    auto compression = static_cast<TiffCompression>(choices.TiffCompressionIndex);
    if (const auto& chosen = o.Compression) compression = *chosen;

    HideRequest request;
    request.File = o.File;
    request.Sealed = choices.Sealed;
    request.Settings = choices.Container;
    // The cover is declared before the answers because they keep a reference to it, and both must
    // last until the flow returns.
    CliHideCover cover(o, jpeg);
    ProgressLine progress(o.Quiet);
    CliHideAnswers answers(o, cover, progress);
    TCipherManager manager;
    // The flow changes the cover in place: its pixels, or its coefficients in JPEG mode. The
    // result tells just the stored name and the bytes written, so the save below takes the picture
    // from the cover object.
    const HideResult hidden = RunHideFlow(request, cover, answers, manager);
    progress.Phase("saving");
    if (jpeg) {
        SaveJpegCoefficients(cover.Jpeg(), out, o.KeepMetadata, o.Force);
    } else {
        SavePicture(cover.Picture().Bitmap, out, compression, cover.Picture().Extras, o.Force);
    }
    progress.Finish();
    if (!o.Quiet) {
        // In JPEG mode no CoverPicture was loaded, so its extras say nothing about the cover.
        if (!jpeg) NoteWhatTheOutputDrops(out, cover.Picture().Extras);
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
