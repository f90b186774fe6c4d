// capacity, hide and reveal: the picture commands.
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
#include "container/short_name.h"
#include "container/work_beside.h"
#include "picture/native_path.h"
#include "picture/picture_formats.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "picture/pixel_rows.h"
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

void SavePicture(const QImage& image, const std::string& path, TiffCompression compression,
                 const CoverExtras& extras) {
    EnsureGuiApplicationFor(path);
    SavePictureAt(image, path, compression, extras);
}

// Files up to this size are read while the cover is decoded; larger ones wait for its capacity.
constexpr std::uintmax_t kReadBesideBytes = std::uintmax_t{64} << 20;

void CheckOutputKind(const std::string& out) {
    const PictureFormat* format = PictureFormatOfPath(QString::fromStdString(out));
    if (format == nullptr || format->Save == nullptr) {
        throw UsageError("cannot save '" + out + "': use " + SavableExtensions().toStdString() +
                         " (lossy formats destroy hidden data)");
    }
}

// What the output's format cannot keep of the cover, said on standard error.
void NoteWhatTheOutputDrops(const std::string& out, const CoverExtras& extras) {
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

// Hiding reads --file and --cover and replaces --out: the same file under two names would be
// lost before it was read.
void CheckOutputIsNoInput(const std::string& out, const std::string& input, const char* option) {
    std::error_code ec;
    if (std::filesystem::equivalent(out, input, ec)) {
        throw UsageError("--out names the same file as " + std::string(option) + " ('" + input +
                         "'); choose another output");
    }
}

// A FIFO would block for ever and a device read until memory runs out.
void CheckRegularFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw UsageError("--file '" + path + "' is not a regular file");
    }
}

struct CapacityOptions {
    std::string Image;
};

OptionTable SetupCapacity(CapacityOptions& o) {
    OptionTable table("capacity", "how much a picture can hide",
                      "Prints the picture's capacity (width x height - 24), the largest file "
                      "that\nfits (capacity - 24) and the largest file that fits sealed, one per "
                      "line.\n");
    table.Required(o.Image, "image", "IMG", "the picture");
    return table;
}

int RunCapacity(CapacityOptions& o) {
    const QImage image = LoadPicture(o.Image);
    const std::int64_t capacity = HideCapacity(image.width(), image.height());
    std::cout << capacity << '\n'
              << std::max<std::int64_t>(0, capacity - kHeaderSize) << '\n'
              << std::max<std::int64_t>(0, SealedCapacity(image.width(), image.height())) << '\n';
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
    const auto statedSize = [&]() -> std::uintmax_t {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(o.File, ec);
        return ec ? 0 : size;
    };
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
        const std::uintmax_t atLeast = most + std::uintmax_t{1};
        throw std::runtime_error(
            SealedTooBigMessage(std::max(statedSize(), atLeast), width, height));
    }
    struct WipeSource {
        std::vector<std::uint8_t>& bytes;
        ~WipeSource() { SecureZero(bytes.data(), bytes.size()); }
    } wipeSource{source.Bytes};
    progress.Phase("sealing");
    SealFile(RowsOf(image), source.Input(), password);
    progress.Phase("saving");
    SavePicture(image, o.Out, compression, cover.Extras);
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
    CheckOutputKind(out);
    const std::string& file = o.File;
    CheckOutputIsNoInput(out, file, "--file");
    CheckOutputIsNoInput(out, o.Cover, "--cover");
    CheckRegularFile(file);
    HideRevealChoices choices = ResolveChoices(o.Choices);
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

    RefuseToReplace(out, o.Force);
    const std::string& coverPath = o.Cover;
    std::string password = ReadPassword(o.Password, PasswordUse::New);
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
    QImage& image = cover.Bitmap;
    std::int64_t length = 0;
    std::int64_t capacity = 0;
    ProgressLine progress(o.Quiet);
    TCipherManager manager;
    const WorkControl encrypting(
        [&](std::int64_t done, std::int64_t total) { progress.Step("encrypting", done, total); });
    const auto fitsBySize = [&] {
        std::error_code ec;
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, ec));
        if (ec) throw EFileError("Cannot open file \"" + file + "\": " + ec.message());
        length = ContainerLength(size, choices.Container.Mode);
        capacity = HideCapacity(image.width(), image.height());
        return ContainerFits(length, image.width(), image.height());
    };
    progress.Phase("loading");
    std::optional<PreparedContainer> prepared;
    std::error_code sizeError;
    if (const auto stated = std::filesystem::file_size(file, sizeError);
        !sizeError && stated > kReadBesideBytes) {
        cover = LoadCoverWithExtras(coverPath, o.KeepMetadata);
        if (fitsBySize()) {
            const std::int64_t most = LargestFittingFile(choices.Container.Mode, capacity);
            try {
                prepared = PrepareContainer(file, password, choices.Container, manager, encrypting,
                                            static_cast<std::size_t>(most));
            } catch (const FileTooLarge&) {
                // Grown past the picture since its size was taken.
                fitsBySize();
                throw std::runtime_error(TooBigMessage(length, capacity));
            }
        }
    } else {
        prepared = PrepareContainerBeside(
            file, password, choices.Container, manager,
            [&] { cover = LoadCoverWithExtras(coverPath, o.KeepMetadata); }, fitsBySize,
            encrypting);
    }
    // The file may have grown since its size was taken: what decides is the container prepared.
    if (prepared) length = static_cast<std::int64_t>(prepared->Bytes.size());
    if (!prepared || !ContainerFits(length, image.width(), image.height())) {
        if (prepared) SecureZero(prepared->Bytes.data(), prepared->Bytes.size());
        throw std::runtime_error(TooBigMessage(length, capacity));
    }
    const std::int64_t written = EmbedContainer(
        RowsOf(image), prepared->Bytes.data(), prepared->Bytes.size(), choices.Container.Seed,
        [&](int rows, int total) { progress.Step("writing pixels", rows, total); });
    SecureZero(prepared->Bytes.data(), prepared->Bytes.size());
    progress.Phase("saving");
    SavePicture(image, out, compression, cover.Extras);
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

// The sealed file, under its stored name in a folder, with its stored time.
int WriteSealed(const SealedFile& found, const RevealOptions& o) {
    std::string out = o.Out;
    if (std::filesystem::is_directory(out)) {
        out = (std::filesystem::path(out) / UsableSealedName(found.Info.Name)).string();
    }
    RefuseToReplace(out, o.Force);
    WriteFileReplacing(out, found.Bytes);
    SetModifiedTime(out, found.Info.ModifiedSeconds, found.Info.ModifiedNanoseconds);
    if (!o.Quiet) std::cout << "Decoded and verified: " << out << "\n";
    return 0;
}

int RunReveal(RevealOptions& o) {
    if (o.Search && o.NoSearch) throw UsageError("--search and --no-search exclude each other");
    const SearchUse use = o.Search     ? SearchUse::Always
                          : o.NoSearch ? SearchUse::Never
                                       : SearchUse::WhenNeeded;
    std::string out = o.Out;
    const HideRevealChoices choices = ResolveChoices(o.Choices);
    RequirePasswordSource(o.Password);
    ProgressLine progress(o.Quiet);
    progress.Phase("loading");
    const QImage image = LoadPicture(o.Image);
    RevealOutcome revealed = RevealWithSearch(RowsOf(image), choices.Container, use, [&] {
        progress.Finish();  // before a password prompt
        return ReadPassword(o.Password, PasswordUse::Existing);
    });
    progress.Finish();
    struct WipeBytes {
        std::vector<std::uint8_t>& bytes;
        ~WipeBytes() { SecureZero(bytes.data(), bytes.size()); }
    };
    const WipeBytes wipePlain{revealed.Decoded.Plain};
    std::vector<std::uint8_t> noSealed;
    const WipeBytes wipeSealed{revealed.Sealed ? revealed.Sealed->Bytes : noSealed};
    std::cerr << revealed.Notes;
    switch (revealed.Result) {
        case RevealOutcome::Kind::NoContainer:
            throw std::runtime_error("No hidden data found!");
        case RevealOutcome::Kind::NoSealedFile:
            throw std::runtime_error(kNoSealedFileMessage);
        case RevealOutcome::Kind::SealedRevealed:
            return WriteSealed(*revealed.Sealed, o);
        case RevealOutcome::Kind::WrongPassword:
            throw std::runtime_error(
                "The password, cipher or mode is wrong: the decrypted file does not match its "
                "check. Nothing was written.");
        case RevealOutcome::Kind::Revealed:
            break;
    }
    if (std::filesystem::is_directory(out)) {
        out = (std::filesystem::path(out) / UsableStoredName(revealed.Header.ShortName)).string();
    }
    RefuseToReplace(out, o.Force);
    WriteFileReplacing(out, revealed.Decoded.Plain);
    if (!o.Quiet) {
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
