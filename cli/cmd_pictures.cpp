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
#include "cli/reveal_search.h"
#include "container/hidden_file.h"
#include "container/hide_checks.h"
#include "container/sealed_container.h"
#include "container/sealed_file.h"
#include "container/settings_search.h"
#include "container/short_name.h"
#include "container/work_beside.h"
#include "picture/native_path.h"
#include "picture/picture_formats.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "picture/pixel_rows.h"
#include "picture/tiff_compressions.h"
#include "platform/interrupt_cleanup.h"
#include "platform/output_path.h"
#include "platform/safe_file.h"
#include "platform/secure_wipe.h"

namespace lumvault::cli {
namespace {

// Loads and saves pictures for the command line and runs the capacity, hide and reveal commands on
// them. Each command has an options struct, a setup function that binds it to the command line and
// a run function that does the work. The run functions check paths and options before any long
// work, and hide and reveal check their output before they ask for the password. Hide then loads
// the cover, changes its pixels in memory and saves it. Reveal loads the picture, searches it for
// a container and writes the file found. Helpers shared by the commands come first.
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
    // With --force the picture is written straight to its final name, and an existing file there
    // may be replaced.
    if (force) {
        SavePictureAt(image, path, compression, extras);
        return;
    }
    // The picture is written in full under a temporary name beside the target and then moved.
    // Being in the same folder keeps the move within one file system, and a failed save leaves
    // nothing under the final name.
    const std::string pending = PendingNameBeside(path);
    // Set up before the file is created, so that an interrupt during the save already finds the
    // name registered.
    RemovedOnInterrupt guard(pending);
    try {
        SavePictureAt(image, pending, compression, extras);
        // The Keep rule decides at the moment of the move. A file that appeared under the target
        // name since the earlier checks makes the move fail, and the handler below removes the
        // temporary file.
        MoveIntoPlace(pending, path, Existing::Keep);
    } catch (...) {
        ::unlink(pending.c_str());
        throw;
    }
}

Existing WhenItExists(bool force) {
    return force ? Existing::Replace : Existing::Keep;
}

// Files up to this size are read while the cover is decoded; larger ones wait for its capacity.
constexpr std::uintmax_t kReadBesideBytes = std::uintmax_t{64} << 20;

void CheckOutputKind(const std::string& out) {
    const PictureFormat* format = PictureFormatOfPath(QString::fromStdString(out));
    // Refuses both an unknown extension and a format that is known but has no save function, as
    // one that can just be read would be.
    if (format == nullptr || format->Save == nullptr) {
        throw UsageError("cannot save '" + out + "': use " + SavableExtensions().toStdString() +
                         " (lossy formats destroy hidden data)");
    }
}

// What the output's format cannot keep of the cover, and what of its metadata could not be
// read to keep, said on standard error.
void NoteWhatTheOutputDrops(const std::string& out, const CoverExtras& extras) {
    // These notes come before the format test because they concern what could not be read from the
    // cover, whatever the output format is.
    for (const QString& left : extras.Metadata.LeftBehind) {
        std::cerr << "Note: not copied from the cover: " << left.toStdString() << "\n";
    }
    const PictureFormat* format = PictureFormatOfPath(QString::fromStdString(out));
    // A format that keeps extras loses nothing listed below, so the notes end here.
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
    // A password from standard input has no path that an output could overwrite, so nothing is
    // added for it.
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
    // The container's own header comes out of the room: room 9976 leaves 9952 bytes, and a room
    // under one header gives 0 instead of a negative number.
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
    // Kept as text here and turned into a TiffCompression in RunHide, where an unknown name
    // becomes a usage error.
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
    table.Optional(o.Compression, "compression", TiffCompressionChoices(), "TIFF compression");
    table.Switch(o.KeepMetadata, "keep-metadata",
                 "copy the cover's EXIF and XMP (less orientation and thumbnail) into PNG, TIFF "
                 "or WebP; they may tell where and when a photo was taken");
    AddForceOption(table, o.Force);
    AddQuietOption(table, o.Quiet);
    return table;
}

// The sealed container: the file with its name and time, found later by the password alone.
int HideSealed(const HideOptions& o, const std::string& password, TiffCompression compression) {
    ProgressLine progress(o.Quiet);
    progress.Phase("loading");
    CoverPicture cover = LoadCoverWithExtras(o.Cover, o.KeepMetadata);
    QImage& image = cover.Bitmap;
    const int width = image.width();
    const int height = image.height();
    // A file plainly too large is refused before it is read.
    const std::int64_t capacity = SealedCapacity(width, height);
    // Asks for the size anew on each call, since the file can change while the command runs. A
    // size that cannot be had counts as 0, which lets the early test pass and leaves the failure
    // to the read that follows.
    const auto statedSize = [&]() -> std::uintmax_t {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(o.File, ec);
        return ec ? 0 : size;
    };
    // The negative test must come first: cast to unsigned, a capacity of -1 would become the
    // largest value there is, and a file of almost any size would seem to fit.
    if (capacity < 0 || statedSize() > static_cast<std::uintmax_t>(capacity)) {
        throw std::runtime_error(SealedTooBigMessage(statedSize(), width, height));
    }
    // The file may have grown since its size was taken: what decides is what was read, and no
    // more is read than the picture can carry.
    const auto most = static_cast<std::size_t>(capacity);
    SealedSource source;
    try {
        source = ReadSealedSource(o.File, most);
    } catch (const FileTooLarge&) {
        // The size on disk may by now say less than what was met while reading, so the message
        // names at least one byte over the limit. With a limit of 1000 and a stated size of 900 it
        // reports 1001, never a size that would have fitted.
        const std::uintmax_t atLeast = most + std::uintmax_t{1};
        throw std::runtime_error(
            SealedTooBigMessage(std::max(statedSize(), atLeast), width, height));
    }
    // Clears the file's plain bytes on every way out of the function from here on, including a
    // failed seal or save. It refers to source.Bytes, so source must not be replaced after this.
    struct WipeSource {
        std::vector<std::uint8_t>& bytes;
        ~WipeSource() { SecureZero(bytes.data(), bytes.size()); }
    } wipeSource{source.Bytes};
    progress.Phase("sealing");
    // Writes into the image's own pixel rows, so the save below must come after it and must use
    // the same image.
    SealFile(RowsOf(image), source.Input(), password);
    progress.Phase("saving");
    SavePicture(image, o.Out, compression, cover.Extras, o.Force);
    progress.Finish();
    if (!o.Quiet) {
        NoteWhatTheOutputDrops(o.Out, cover.Extras);
        std::cout << "Sealed " << SealedStoredName(source.Name)
                  << "\nWrote: " << source.Bytes.size() << "\nSaved to " << o.Out << "\n";
    }
    return 0;
}

int RunHide(HideOptions& o) {
    const std::string& out = o.Out;
    // An output format that cannot be written is refused first, before any file is looked at or a
    // password asked for.
    CheckOutputKind(out);
    const std::string& file = o.File;
    CheckRegularFile(file, "--file");
    CheckRegularFile(o.Cover, "--cover");
    // The cover and the file to hide are listed so that the output check can compare the target
    // with them; writing over either would destroy the user's source.
    std::vector<NamedInput> inputs = {{"--file", file}, {"--cover", o.Cover}};
    AddPasswordInput(inputs, o.Password);
    CheckOutput(out, o.Force, inputs);
    HideRevealChoices choices = ResolveChoices(o.Choices);
    // The sealed container takes no seed.
    if (!choices.Sealed) {
        CheckSeedCanHide(choices.Container.Seed,
                         "Give --seed with each of 0..7 once, or set the seed in the desktop "
                         "program's Seed dialog.");
    }
    // The settings give the default, and the option replaces it below once its name has been
    // recognised.
    auto compression = static_cast<TiffCompression>(choices.TiffCompressionIndex);
    if (const auto& name = o.Compression) {
        auto parsed = TiffCompressionFromName(*name);
        if (!parsed)
            throw UsageError("unknown compression '" + *name + "' (use " +
                             TiffCompressionAlternatives() + ")");
        compression = *parsed;
    }

    const std::string& coverPath = o.Cover;
    std::string password = ReadPassword(o.Password, PasswordUse::New);
    // The password is needed until the container is prepared or sealed, and several paths below
    // throw. The guard clears it on all of them, and on the return into HideSealed as well.
    struct WipePassword {
        std::string& text;
        ~WipePassword() { SecureZero(text.data(), text.size()); }
    } wipePassword{password};

    if (choices.Sealed) return HideSealed(o, password, compression);

    // The cover is decoded while the file is encrypted beside it; a file that turns out too
    // large for the picture stops the encryption. A file larger than kReadBesideBytes waits for
    // the cover instead: its size decides the fit before a byte of it is read, and it is read no
    // further than the picture can carry.
    CoverPicture cover;
    // Bound to the member before the cover is loaded. The later assignments to cover replace the
    // contents of Bitmap and not the object, so this name then shows the loaded picture.
    QImage& image = cover.Bitmap;
    std::int64_t length = 0;
    std::int64_t capacity = 0;
    ProgressLine progress(o.Quiet);
    TCipherManager manager;
    const WorkControl encrypting(
        [&](std::int64_t done, std::int64_t total) { progress.Step("encrypting", done, total); });
    // Compares the file's present size with the cover's room. It must run after the cover is
    // loaded, since the dimensions come from image. It also sets length and capacity, which the
    // error messages further down print.
    const auto fitsBySize = [&] {
        std::error_code ec;
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, ec));
        // A size that could not be read must stop here: file_size reports failure as the largest
        // unsigned value, which the cast would turn into -1.
        if (ec) throw EFileError("Cannot open file \"" + file + "\": " + ec.message());
        // The length depends on the mode because ECB pads to whole 4096-byte chunks. A 5000-byte
        // file takes 8192 bytes of data there, before any header.
        length = ContainerLength(size, choices.Container.Mode);
        capacity = HideCapacity(image.width(), image.height());
        return ContainerFits(length, image.width(), image.height());
    };
    progress.Phase("loading");
    std::optional<PreparedContainer> prepared;
    std::error_code sizeError;
    // Large files take this branch. The limit is 64 shifted left by 20 bits, 67108864 bytes, and a
    // file of exactly that size still goes the other way. So does one whose size cannot be read.
    if (const auto stated = std::filesystem::file_size(file, sizeError);
        !sizeError && stated > kReadBesideBytes) {
        cover = LoadCoverWithExtras(coverPath, o.KeepMetadata);
        // When the file does not fit, prepared stays empty and the test after both branches
        // reports it, with the length and capacity just set.
        if (fitsBySize()) {
            // The capacity is turned back into the largest file that fits in this mode, and that
            // number caps the read.
            const std::int64_t most = LargestFittingFile(choices.Container.Mode, capacity);
            try {
                prepared = PrepareContainer(file, password, choices.Container, manager, encrypting,
                                            static_cast<std::size_t>(most));
            } catch (const FileTooLarge&) {
                // Grown past the picture since its size was taken.
                fitsBySize();
                // The size was taken again just before this, so the message gives the file's
                // present length.
                throw std::runtime_error(TooBigMessage(length, capacity));
            }
        }
    } else {
        // The first callback loads the cover and the second judges the fit, which needs the loaded
        // dimensions. An empty result means that the file did not fit.
        prepared = PrepareContainerBeside(
            file, password, choices.Container, manager,
            [&] { cover = LoadCoverWithExtras(coverPath, o.KeepMetadata); }, fitsBySize,
            encrypting);
    }
    // The file may have grown since its size was taken: what decides is the container prepared.
    if (prepared) length = static_cast<std::int64_t>(prepared->Bytes.size());
    // Both branches meet here. The empty case is tested first because there is then no container
    // to measure, and length still holds the value from fitsBySize.
    if (!prepared || !ContainerFits(length, image.width(), image.height())) {
        // A container that was prepared but proved too long is cleared before the error leaves the
        // function.
        if (prepared) SecureZero(prepared->Bytes.data(), prepared->Bytes.size());
        throw std::runtime_error(TooBigMessage(length, capacity));
    }
    // The seed used here must be the one in the container settings, because reveal looks for the
    // header under a seed. The pixels are changed in place, ready for the save.
    const std::int64_t written = EmbedContainer(
        RowsOf(image), prepared->Bytes.data(), prepared->Bytes.size(), choices.Container.Seed,
        [&](int rows, int total) { progress.Step("writing pixels", rows, total); });
    // The bytes are in the picture now and not needed again. Just the buffer is cleared; ShortName
    // is still read for the closing message.
    SecureZero(prepared->Bytes.data(), prepared->Bytes.size());
    progress.Phase("saving");
    SavePicture(image, out, compression, cover.Extras, o.Force);
    progress.Finish();
    if (!o.Quiet) {
        NoteWhatTheOutputDrops(out, cover.Extras);
        std::cout << "Flashing " << prepared->ShortName << "\nWrote: " << written << "\nSaved to "
                  << out << "\n";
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
    // Search and NoSearch exclude each other, and with neither set the search runs when it is
    // needed. RunReveal turns the pair into one SearchUse value.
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
class RevealTarget {
  public:
    // Whether --out is a folder is decided once, here, and PathFor follows that decision even if
    // the path changes later. The object keeps a reference to the options, which must outlive it.
    explicit RevealTarget(const RevealOptions& o) : o_(o), intoFolder_(IsFolder(o.Out)) {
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
        // The full check is repeated because loading, a password prompt and a long search may lie
        // between the constructor and this call, and a file can have appeared meanwhile.
        if (!intoFolder_) {
            CheckOutput(o_.Out, o_.Force, inputs_);
            return o_.Out;
        }
        // In a folder the name comes from the picture and not from the user, so it passes a
        // stricter check of its own before the joined path goes through the ordinary one.
        CheckStoredNameOutput(o_.Out, usableName, o_.Force);
        std::string path = (std::filesystem::path(o_.Out) / usableName).string();
        CheckOutput(path, o_.Force, inputs_);
        return path;
    }

  private:
    static bool IsFolder(const std::string& path) {
        // With an error code the test does not throw: a path that is missing or cannot be examined
        // counts as a file name.
        std::error_code ec;
        return std::filesystem::is_directory(path, ec);
    }

    const RevealOptions& o_;
    bool intoFolder_;
    std::vector<NamedInput> inputs_;
};

// The sealed file, under its stored name in a folder, with its stored time.
int WriteSealed(const SealedFile& found, const RevealOptions& o, const RevealTarget& target) {
    const std::string out = target.PathFor(UsableSealedName(found.Info.Name));
    WriteFileReplacing(out, found.Bytes, PendingFile::Unnamed, WhenItExists(o.Force));
    // Comes after the write, since writing would set the time to now. It uses the path PathFor
    // returned, which may lie inside the folder.
    SetModifiedTime(out, found.Info.ModifiedSeconds, found.Info.ModifiedNanoseconds);
    if (!o.Quiet) std::cout << "Decoded and verified: " << out << "\n";
    return 0;
}

int RunReveal(RevealOptions& o) {
    if (o.Search && o.NoSearch) throw UsageError("--search and --no-search exclude each other");
    const SearchUse use = o.Search     ? SearchUse::Always
                          : o.NoSearch ? SearchUse::Never
                                       : SearchUse::WhenNeeded;
    const HideRevealChoices choices = ResolveChoices(o.Choices);
    CheckRegularFile(o.Image, "--image");
    // Built before the password source is checked and the picture loaded, so a bad output path is
    // refused at once.
    const RevealTarget target(o);
    RequirePasswordSource(o.Password);
    ProgressLine progress(o.Quiet);
    progress.Phase("loading");
    const QImage image = LoadPicture(o.Image);
    // What the search tries, with its percent, on the progress line (a terminal only).
    std::string searching = "searching";
    SearchReport report;
    // Captures the label by reference: OnSeed below rewrites it for each seed, and the next
    // progress step shows the new text.
    report.Control = WorkControl(
        [&](std::int64_t done, std::int64_t total) { progress.Step(searching, done, total); });
    // The index counts from zero and the text from one, so index 0 with 8 seeds reads "searching
    // seed 1 of 8".
    report.OnSeed = [&](std::size_t index, std::size_t count, const BitSeed& seed) {
        searching = "searching seed " + std::to_string(index + 1) + " of " + std::to_string(count) +
                    " (" + SeedText(seed) + "), every cipher and mode";
    };
    // The password is passed as a function and not a value, so it is asked for when the search
    // calls for it and not before the picture has been looked at.
    RevealOutcome revealed = RevealWithSearch(
        RowsOf(image), choices.Container, use,
        [&] {
            progress.Pause();  // before a password prompt
            return ReadPassword(o.Password, PasswordUse::Existing);
        },
        report);
    progress.Finish();
    // Clears a byte vector when it goes out of scope. The switch below leaves by throw, by return
    // or by falling through, and this covers all three.
    struct WipeBytes {
        std::vector<std::uint8_t>& bytes;
        ~WipeBytes() { SecureZero(bytes.data(), bytes.size()); }
    };
    const WipeBytes wipePlain{revealed.Decoded.Plain};
    // Stands in when no sealed file was found, because the guard needs a vector to refer to. Both
    // choices are lvalues of one type, so the guard refers to the real bytes and not to a copy.
    // This must be declared before the guard so that it outlives it.
    std::vector<std::uint8_t> noSealed;
    const WipeBytes wipeSealed{revealed.Sealed ? revealed.Sealed->Bytes : noSealed};
    // Printed before the outcome is judged, so the notes also appear when the command ends in an
    // error.
    std::cerr << revealed.Notes;
    switch (revealed.Result) {
        case RevealOutcome::Kind::NoContainer:
            throw std::runtime_error("No hidden data found!");
        case RevealOutcome::Kind::NoSealedFile:
            throw std::runtime_error(kNoSealedFileMessage);
        case RevealOutcome::Kind::SealedRevealed:
            // A sealed file has its own name and time to restore, so it is written separately; the
            // code after the switch handles the classic container alone.
            return WriteSealed(*revealed.Sealed, o, target);
        case RevealOutcome::Kind::WrongPassword:
            throw std::runtime_error(
                "The password, cipher or mode is wrong: the decrypted file does not match its "
                "check. Nothing was written.");
        case RevealOutcome::Kind::Revealed:
            break;
    }
    const std::string out = target.PathFor(UsableStoredName(revealed.Header.ShortName));
    // Reached just for the Revealed outcome; the other failures have thrown by now, so no file is
    // created for a wrong password or an empty picture.
    WriteFileReplacing(out, revealed.Decoded.Plain, PendingFile::Unnamed, WhenItExists(o.Force));
    if (!o.Quiet) {
        // Without a verified check nothing proves that the bytes are the original file, so the
        // message says "Maybe decoded". The file is written either way and the exit code is 0.
        std::cout << (revealed.Decoded.Check == CheckResult::Verified ? "Decoded and verified: "
                                                                      : "Maybe decoded: ")
                  << out << "\n";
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
