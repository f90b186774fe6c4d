// SPDX-License-Identifier: GPL-2.0-or-later
// reveal: the hidden file back out of a picture; the reveal flow answered by the options.
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "cli/arguments.h"
#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/password.h"
#include "cli/picture_session.h"
#include "cli/progress_line.h"
#include "container/sealed/sealed_container.h"
#include "container/settings_search.h"
#include "container/short_name.h"
#include "flows/reveal_flow.h"
#include "picture/picture_formats.h"
#include "picture/pixel_rows.h"
#include "picture/raster/jpeg_planes.h"
#include "platform/output_path.h"

namespace lumvault::cli {
namespace {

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
    // A JPEG can only hold a file in its coefficients: its pixels are not even decoded.
    QImage image;
    JpegCoefficients coefficients;
    std::vector<CoefficientPlane> planes;
    if (IsJpegPath(QString::fromStdString(o.Image))) {
        coefficients = LoadJpegCoefficients(o.Image);
        planes = CoefficientPlanesOf(coefficients);
        request.Coefficients = planes;
    } else {
        image = LoadPicture(o.Image);
        request.Pixels = RowsOf(std::as_const(image));
    }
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
        case RevealResult::Kind::Stopped:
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

Command RevealCommand() {
    return MakeCommand(SetupReveal, RunReveal);
}

}  // namespace lumvault::cli
