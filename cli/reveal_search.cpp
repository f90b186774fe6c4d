// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/reveal_search.h"

#include "container/settings_search.h"
#include "platform/secure_wipe.h"

namespace lumvault::cli {
namespace {

struct WipedText {
    std::string Text;
    ~WipedText() { SecureZero(Text.data(), Text.size()); }
};

bool SameSettings(const ContainerSettings& a, const ContainerSettings& b) {
    return a.Seed == b.Seed && a.CipherName == b.CipherName && a.Mode == b.Mode;
}

RevealOutcome Decoded(const HiddenFileHeader& header, DecodedFile decoded) {
    RevealOutcome outcome;
    outcome.Header = header;
    outcome.Result = decoded.Check == CheckResult::Mismatch ? RevealOutcome::Kind::WrongPassword
                                                            : RevealOutcome::Kind::Revealed;
    if (outcome.Result == RevealOutcome::Kind::WrongPassword) {
        SecureZero(decoded.Plain.data(), decoded.Plain.size());
        decoded.Plain.clear();
    }
    outcome.Decoded = std::move(decoded);
    return outcome;
}

// The sealed file the password opens, if any.
std::optional<RevealOutcome> OpenSealed(ConstPixelRows bitmap, std::string_view password) {
    std::optional<SealedFile> sealed = OpenSealedFile(bitmap, password);
    if (!sealed) return std::nullopt;
    RevealOutcome outcome;
    outcome.Result = RevealOutcome::Kind::SealedRevealed;
    outcome.Sealed = std::move(sealed);
    return outcome;
}

// The seed, cipher and mode searched under the configured magic: Revealed, WrongPassword (a
// classic header that no setting decrypts) or NoContainer.
RevealOutcome Search(ConstPixelRows bitmap, std::string_view password,
                     const ContainerSettings& configured, const SearchOptions& options,
                     const WorkControl& control) {
    SettingsSearchResult searched = SearchSettings(bitmap, password, configured, control, options);
    RevealOutcome outcome;
    switch (searched.Outcome) {
        case SearchOutcome::Found:
            outcome.Result = RevealOutcome::Kind::Revealed;
            outcome.Header = searched.Header;
            outcome.Decoded.Plain = std::move(searched.Plain);
            outcome.Decoded.Check = CheckResult::Verified;
            outcome.Notes = "found: " + DescribeSettings(searched.Settings) + "\n";
            if (!SameSettings(searched.Settings, configured)) {
                // Every setting tried is one more chance for a wrong password to match.
                outcome.Notes += "The file was found by the search, not under your settings: " +
                                 std::to_string(searched.PairsTried) +
                                 " settings were tried, and a wrong password matches one of that "
                                 "many checks about once in " +
                                 std::to_string(ChanceMatchOneIn(searched.PairsTried)) +
                                 " searches. If the file is not what you hid, the password was "
                                 "wrong.\n";
            }
            return outcome;
        case SearchOutcome::NoCheck: {
            // The seed is known by the magic; cipher and mode can only be the configured ones.
            auto container = FindContainer(bitmap, searched.Settings);
            if (!container) return {};
            TCipherManager manager;
            outcome = Decoded(container->Header, DecodeContainer(std::move(*container), password,
                                                                 searched.Settings, manager));
            outcome.Notes = "found: " + DescribeSettings(searched.Settings) +
                            "\nThe container stores no check, so its cipher and mode cannot be "
                            "searched: the configured ones were used.\n";
            return outcome;
        }
        case SearchOutcome::NoContainer:
            return {};
        case SearchOutcome::Bounded:
            outcome.Notes =
                "Not searched further: give --search to try all settings (it can take long).\n";
            break;
        case SearchOutcome::NotFound:
        case SearchOutcome::Stopped:
            break;
    }
    outcome.Result = RevealOutcome::Kind::WrongPassword;
    outcome.Header = searched.Header;
    return outcome;
}

}  // namespace

RevealOutcome RevealWithSearch(ConstPixelRows bitmap, const ContainerSettings& configured,
                               SearchUse use, const std::function<std::string()>& password,
                               const SearchReport& report) {
    std::optional<FoundContainer> found;
    if (use != SearchUse::Always) found = FindContainer(bitmap, configured);
    const bool classicHeader =
        found || !FindSeedCandidates(bitmap, configured.Seed, configured.Magic).empty();
    const bool sealedRoom = SealedCapacity(bitmap.Width, bitmap.Height) >= 0;
    // Neither container can be there: nothing to ask a password for.
    if (!classicHeader && !sealedRoom) return {};
    const WipedText typed{password()};

    // What the classic steps left when nothing opens: a header no setting decrypted, or nothing.
    RevealOutcome failed;
    SearchOptions options;
    // Asked for by name, the search tries everything; otherwise its work is bounded.
    if (use == SearchUse::Always) options.MaxWork = 0;
    options.OnSeed = report.OnSeed;
    if (use == SearchUse::Always) {
        // Searched straight away; the search begins with the configured settings.
        RevealOutcome searched = Search(bitmap, typed.Text, configured, options, report.Control);
        if (searched.Result == RevealOutcome::Kind::Revealed) return searched;
        failed = std::move(searched);
    } else if (found) {
        const HiddenFileHeader header = found->Header;
        TCipherManager manager;
        DecodedFile decoded = DecodeContainer(std::move(*found), typed.Text, configured, manager);
        RevealOutcome outcome = Decoded(header, std::move(decoded));
        if (outcome.Result == RevealOutcome::Kind::Revealed) return outcome;
        failed = std::move(outcome);
        options.ConfiguredTried = true;
    }

    // Then the sealed container, which the password alone opens: one key derivation, far less
    // than a search of every seed, cipher and mode.
    if (sealedRoom) {
        if (auto sealed = OpenSealed(bitmap, typed.Text)) return std::move(*sealed);
    }

    if (use == SearchUse::WhenNeeded && classicHeader) {
        RevealOutcome searched = Search(bitmap, typed.Text, configured, options, report.Control);
        if (searched.Result != RevealOutcome::Kind::NoContainer) return searched;
    }
    if (failed.Result != RevealOutcome::Kind::NoContainer) return failed;
    // A classic header under other settings than the ones tried: the picture holds a classic
    // container, not a sealed one.
    if (classicHeader || !sealedRoom) return {};
    failed.Result = RevealOutcome::Kind::NoSealedFile;
    return failed;
}

}  // namespace lumvault::cli
