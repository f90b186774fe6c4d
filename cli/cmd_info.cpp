// SPDX-License-Identifier: GPL-2.0-or-later
// info: whether a picture holds a container, under which seed, and with a password which cipher
// and mode, or the sealed file the password opens.
#include <algorithm>
#include <ctime>
#include <iostream>
#include <optional>

#include "cli/arguments.h"
#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/password.h"
#include "cli/picture_session.h"
#include "cli/printable_name.h"
#include "container/hidden_file.h"
#include "container/sealed/sealed_container.h"
#include "container/settings_search.h"
#include "crypto/cipher_manager.h"
#include "picture/native_path.h"
#include "picture/picture_loader.h"
#include "picture/pixel_rows.h"
#include "platform/secure_wipe.h"

namespace lumvault::cli {
namespace {

// Seconds since 1970 in UTC as 2009-02-13T23:31:30Z; a time no calendar date holds stays a
// number of seconds.
std::string TimeText(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char text[64];
    // gmtime_r gives null when the year does not fit its field, and strftime gives 0 when the text
    // does not fit the buffer. Either way the caller gets the plain number, such as "99 s" for 99
    // seconds.
    if (gmtime_r(&t, &utc) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) {
        return std::to_string(seconds) + " s";
    }
    return text;
}

// A sealed file shows only to its password; without one there is nothing to tell.
int ReportSealed(const ConstPixelRows& rows, std::string& password) {
    std::optional<SealedFile> found = OpenSealedFile(rows, password);
    // The password arrives by reference, so this clears the caller's own string. It is done before
    // the branch so that both outcomes are covered.
    SecureZero(password.data(), password.size());
    if (!found) {
        std::cout << "container: none\n";
        return 2;
    }
    // Opening the file also decrypted its contents, which this command does not print. They are
    // wiped at once; the name, size and time used below are kept apart in Info.
    SecureZero(found->Bytes.data(), found->Bytes.size());
    // What is left if the hidden file were to grow: with a largest file of 5000 bytes and one of
    // 1200 hidden, 3800 is printed.
    const std::int64_t room =
        SealedRoomsOf(rows).Largest - static_cast<std::int64_t>(found->Info.Size);
    std::cout << "container: sealed\n"
              << "name: " << PrintableName(found->Info.Name) << "\n"
              << "size: " << found->Info.Size << "\n"
              << "modified: " << TimeText(found->Info.ModifiedSeconds) << "\n"
              << "room: " << std::max<std::int64_t>(0, room) << "\n";
    return 0;
}

struct InfoOptions {
    std::string Image;
    PasswordOptions Password;
    ChoiceOptions Choices;
    bool Search = false;
};

// Carries the result of MatchCipher back to RunInfo. Cipher and Mode hold either names or a phrase
// saying why there is none, and both are printed as they stand.
struct CipherAnswer {
    std::optional<SeedCandidate> Shown;  // the header the answer is about, when not the first
    std::string Cipher, Mode;
};

// With a password, the cipher and mode whose check matches: the configured ones alone, or with
// --search every seed, cipher and mode (which can take long, so only when asked).
CipherAnswer MatchCipher(const ConstPixelRows& rows, std::string_view password,
                         const ContainerSettings& configured, bool search) {
    if (!search) {
        std::optional<FoundContainer> found = FindContainer(rows, configured);
        // RunInfo may have found its candidate under another seed than the configured one. Then
        // there is nothing to decode with these settings, and the answer points to --search.
        if (!found) return {std::nullopt, "not searched (give --search)", "not searched"};
        TCipherManager manager;
        DecodedFile decoded = DecodeContainer(std::move(*found), password, configured, manager);
        // The decoding is run for its check alone, so the plain bytes are wiped before the result
        // is looked at.
        SecureZero(decoded.Plain.data(), decoded.Plain.size());
        if (decoded.Check == CheckResult::Verified) {
            return {std::nullopt, configured.CipherName, FileModeWord(configured.Mode)};
        }
        // Without a stored check a right password cannot be told from a wrong one, so no cipher is
        // claimed.
        if (decoded.Check == CheckResult::NotStored) {
            return {std::nullopt, "unknown (no check stored)", "unknown (no check stored)"};
        }
        return {std::nullopt, "not your settings (give --search to try others)",
                "not your settings"};
    }
    SearchOptions options;
    options.MaxWork = 0;
    SettingsSearchResult searched = SearchSettings(rows, password, configured, {}, options);
    SecureZero(searched.Plain.data(), searched.Plain.size());
    if (searched.Outcome == SearchOutcome::Found) {
        // The match may lie under a different seed than the first candidate, so its seed and
        // header go back too. RunInfo then prints name, size and check from the header that the
        // password fits.
        return {SeedCandidate{searched.Settings.Seed, searched.Header},
                searched.Settings.CipherName, FileModeWord(searched.Settings.Mode)};
    }
    if (searched.Outcome == SearchOutcome::NoCheck) {
        return {std::nullopt, "unknown (no check stored)", "unknown (no check stored)"};
    }
    return {std::nullopt, "none matches the password", "none matches the password"};
}

OptionTable SetupInfo(InfoOptions& o) {
    OptionTable table(
        "info", "what a picture holds, and the settings it was hidden with",
        "Looks for a hidden file under the configured seed or any other with the\n"
        "configured magic and prints 'key: value' lines: container (found or none), seed,\n"
        "seeds (how many seeds fit the header), magic, name, size, check (stored or none)\n"
        "and room (bytes a larger file could have had). With a password file, also the\n"
        "cipher and mode whose check matches. A sealed file is found only with its\n"
        "password: then container (sealed), name, size, modified (UTC) and room. Exits 0\n"
        "when a hidden file was found, 2 otherwise. The cipher and mode are looked for\n"
        "under the configured settings only, unless --search asks for every seed, cipher\n"
        "and mode (which can take long for a large file).\n");
    table.Required(o.Image, "image", "IMG", "the picture");
    AddPasswordOption(table, o.Password);
    AddChoiceOptions(table, o.Choices);
    table.Switch(o.Search, "search",
                 "with a password, search every seed, cipher and mode for the one that matches");
    return table;
}

int RunInfo(InfoOptions& o) {
    const HideRevealChoices choices = ResolveChoices(o.Choices);
    const ContainerSettings& configured = choices.Container;
    const QImage image = LoadPicture(o.Image);
    const ConstPixelRows rows = RowsOf(image);
    // The classic container shows its header without a password, so it is looked for first. A
    // sealed file is tried just when no seed fits and a password was given.
    const auto candidates = FindSeedCandidates(rows, configured.Seed, configured.Magic);
    if (candidates.empty()) {
        if (o.Password.File) {
            std::string password = ReadPassword(o.Password, PasswordUse::Existing);
            return ReportSealed(rows, password);
        }
        std::cout << "container: none\n";
        return 2;
    }

    // The first candidate is the one described unless a search with the password settles on
    // another.
    SeedCandidate shown = candidates.front();
    std::string cipher, mode;
    if (o.Password.File) {
        std::string password = ReadPassword(o.Password, PasswordUse::Existing);
        CipherAnswer answer = MatchCipher(rows, password, configured, o.Search);
        SecureZero(password.data(), password.size());
        if (answer.Shown) shown = *answer.Shown;
        cipher = answer.Cipher;
        mode = answer.Mode;
    }
    // Widened before multiplying: 50000 x 50000 is 2500000000, more than a 32-bit int holds.
    const std::int64_t pixels = static_cast<std::int64_t>(image.width()) * image.height();
    // One header comes off for the picture's room and one for the classic container, as in the
    // capacity command. A 100 x 100 picture with 1000 bytes hidden has 10000 - 48 - 1000 = 8952
    // left.
    const std::int64_t room = pixels - 2 * kHeaderSize - shown.Header.HiddenSize;
    std::cout << "container: found\n"
              << "seed: " << SeedText(shown.Seed) << "\n"
              << "seeds: " << candidates.size() << "\n"
              << "magic: " << configured.Magic << "\n"
              << "name: " << PrintableName(shown.Header.ShortName) << "\n"
              << "size: " << shown.Header.HiddenSize << "\n"
              << "check: " << (shown.Header.Check != 0 ? "stored" : "none") << "\n"
              << "room: " << std::max<std::int64_t>(0, room) << "\n";
    // Both strings stay empty when no password was given, and the two lines are then left out.
    if (!cipher.empty()) std::cout << "cipher: " << cipher << "\nmode: " << mode << "\n";
    return 0;
}

}  // namespace

Command InfoCommand() {
    return MakeCommand(SetupInfo, RunInfo);
}

}  // namespace lumvault::cli
