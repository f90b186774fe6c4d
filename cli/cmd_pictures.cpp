// capacity, hide and reveal: the picture commands.
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/arguments.h"
#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/password.h"
#include "cli/picture_session.h"
#include "container/hidden_file.h"
#include "crypto/safe_file.h"
#include "crypto/secure_wipe.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "picture/pixel_rows.h"

namespace lumvault::cli {
namespace {

QImage LoadPicture(const std::string& path) {
    EnsureGuiApplication();
    return LoadCoverPicture(QString::fromStdString(path));
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void CheckOutputKind(const std::string& out) {
    const std::string ext = Lower(std::filesystem::path(out).extension().string());
    if (ext != ".bmp" && ext != ".tif" && ext != ".tiff" && ext != ".png") {
        throw UsageError("cannot save '" + out +
                         "': use .bmp, .tif, .tiff or .png (lossy formats destroy hidden data)");
    }
}

// A stored name comes from the picture: only a plain file name is used as such.
std::string SafeStoredName(const std::string& stored) {
    if (stored.empty() || stored == "." || stored == ".." ||
        stored.find_first_of("/\\") != std::string::npos) {
        return "restored";
    }
    return stored;
}

}  // namespace

int RunCapacity(const std::vector<std::string>& words) {
    const Arguments args(words, {"image"}, {});
    const QImage image = LoadPicture(args.Require("image"));
    const std::int64_t capacity = HideCapacity(image.width(), image.height());
    std::cout << capacity << '\n' << std::max<std::int64_t>(0, capacity - kHeaderSize) << '\n';
    return 0;
}

int RunHide(const std::vector<std::string>& words) {
    const Arguments args(words,
                         {"cover", "file", "out", "password-file", "cipher", "mode", "seed", "magic",
                          "compression", "settings"},
                         {});
    const std::string out = args.Require("out");
    CheckOutputKind(out);
    const std::string file = args.Require("file");
    HideRevealChoices choices = ResolveChoices(args);
    auto compression = static_cast<TiffCompression>(choices.TiffCompressionIndex);
    if (auto name = args.Get("compression")) {
        auto parsed = TiffCompressionFromName(*name);
        if (!parsed) throw UsageError("unknown compression '" + *name +
                                      "' (use lzw, deflate, adobe-deflate or pixarlog)");
        compression = *parsed;
    }

    const std::string cover = args.Require("cover");
    std::string password = ReadPassword(args);
    struct WipePassword {
        std::string& text;
        ~WipePassword() { SecureZero(text.data(), text.size()); }
    } wipePassword{password};

    // The cover is decoded while the file is encrypted beside it; a file that turns out too
    // large for the picture stops the encryption.
    QImage image;
    std::int64_t length = 0;
    std::int64_t capacity = 0;
    TCipherManager manager;
    std::optional<PreparedContainer> prepared = PrepareContainerBeside(
        file, password, choices.Container, manager, [&] { image = LoadPicture(cover); },
        [&] {
            std::error_code ec;
            const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, ec));
            if (ec) throw EFileError("Cannot open file \"" + file + "\": " + ec.message());
            length = ContainerLength(size, choices.Container.Mode);
            capacity = HideCapacity(image.width(), image.height());
            return length <= capacity;
        });
    if (!prepared) {
        std::cerr << "There is not enough space in image data to write such file\nFile is " << length
                  << ", but i can write " << capacity << "\n";
        return 2;
    }
    const std::int64_t written = EmbedContainer(RowsOf(image), prepared->Bytes.data(),
                                                prepared->Bytes.size(), choices.Container.Seed);
    SecureZero(prepared->Bytes.data(), prepared->Bytes.size());
    SavePictureByExtension(image, QString::fromStdString(out), compression);
    std::cout << "Flashing " << prepared->ShortName << "\nWrote: " << written << "\n";
    return 0;
}

int RunReveal(const std::vector<std::string>& words) {
    const Arguments args(
        words, {"image", "out", "password-file", "cipher", "mode", "seed", "magic", "settings"}, {});
    std::string out = args.Require("out");
    const HideRevealChoices choices = ResolveChoices(args);
    const QImage image = LoadPicture(args.Require("image"));
    auto found = FindContainer(RowsOf(image), choices.Container);
    if (!found) {
        std::cerr << "No hidden data found!\n";
        return 2;
    }
    if (std::filesystem::is_directory(out)) {
        out = (std::filesystem::path(out) / SafeStoredName(found->Header.ShortName)).string();
    }
    std::string password = ReadPassword(args);
    TCipherManager manager;
    DecodedFile decoded = DecodeContainer(std::move(*found), password, choices.Container, manager);
    SecureZero(password.data(), password.size());
    if (decoded.Check == CheckResult::Mismatch) {
        std::cerr << "The password, cipher or mode is wrong: the decrypted file does not match its "
                     "check. Nothing was written.\n";
        return 2;
    }
    WriteFileReplacing(out, decoded.Plain);
    std::cout << (decoded.Check == CheckResult::Verified ? "Decoded and verified: " : "Maybe decoded: ")
              << out << "\n";
    return 0;
}

}  // namespace lumvault::cli
