// info: whether a picture holds a container, under which seed, and with a password which cipher
// and mode.
#include <algorithm>
#include <iostream>
#include <optional>

#include "cli/arguments.h"
#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/native_path.h"
#include "cli/password.h"
#include "cli/picture_session.h"
#include "container/settings_search.h"
#include "picture/picture_loader.h"
#include "picture/pixel_rows.h"
#include "platform/secure_wipe.h"

namespace lumvault::cli {
namespace {

std::string SeedText(const BitSeed& seed) {
    std::string text;
    for (std::size_t j = 0; j < seed.size(); ++j)
        text += (j > 0 ? "," : "") + std::to_string(seed[j]);
    return text;
}

struct InfoOptions {
    std::string Image;
    PasswordOptions Password;
    ChoiceOptions Choices;
};

OptionTable SetupInfo(InfoOptions& o) {
    OptionTable table(
        "info", "what a picture holds, and the settings it was hidden with",
        "Looks for a hidden file under the configured seed or any other with the\n"
        "configured magic and prints 'key: value' lines: container (found or none), seed,\n"
        "seeds (how many seeds fit the header), magic, name, size, check (stored or none)\n"
        "and room (bytes a larger file could have had). With a password file, also the\n"
        "cipher and mode whose check matches. Exits 0 when a hidden file was found, 2\n"
        "otherwise.\n");
    table.Required(o.Image, "image", "IMG", "the picture");
    AddPasswordOption(table, o.Password);
    AddChoiceOptions(table, o.Choices);
    return table;
}

int RunInfo(InfoOptions& o) {
    const HideRevealChoices choices = ResolveChoices(o.Choices);
    const ContainerSettings& configured = choices.Container;
    EnsureGuiApplication();
    const QImage image = LoadPictureAt(o.Image);
    const ConstPixelRows rows = RowsOf(image);
    const auto candidates = FindSeedCandidates(rows, configured.Seed, configured.Magic);
    if (candidates.empty()) {
        std::cout << "container: none\n";
        return 2;
    }

    SeedCandidate shown = candidates.front();
    std::string cipher, mode;
    if (o.Password.File) {
        std::string password = ReadPassword(o.Password, PasswordUse::Existing);
        SettingsSearchResult searched = SearchSettings(rows, password, configured);
        SecureZero(password.data(), password.size());
        SecureZero(searched.Plain.data(), searched.Plain.size());
        if (searched.Outcome == SearchOutcome::Found) {
            shown = {searched.Settings.Seed, searched.Header};
            cipher = searched.Settings.CipherName;
            mode = FileModeWord(searched.Settings.Mode);
        } else if (searched.Outcome == SearchOutcome::NoCheck) {
            cipher = mode = "unknown (no check stored)";
        } else {
            cipher = mode = "none matches the password";
        }
    }
    const std::int64_t pixels = static_cast<std::int64_t>(image.width()) * image.height();
    const std::int64_t room = pixels - 2 * kHeaderSize - shown.Header.HiddenSize;
    std::cout << "container: found\n"
              << "seed: " << SeedText(shown.Seed) << "\n"
              << "seeds: " << candidates.size() << "\n"
              << "magic: " << configured.Magic << "\n"
              << "name: " << shown.Header.ShortName << "\n"
              << "size: " << shown.Header.HiddenSize << "\n"
              << "check: " << (shown.Header.Check != 0 ? "stored" : "none") << "\n"
              << "room: " << std::max<std::int64_t>(0, room) << "\n";
    if (!cipher.empty()) std::cout << "cipher: " << cipher << "\nmode: " << mode << "\n";
    return 0;
}

}  // namespace

Command InfoCommand() {
    return MakeCommand(SetupInfo, RunInfo);
}

}  // namespace lumvault::cli
