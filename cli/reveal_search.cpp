#include "cli/reveal_search.h"

#include "container/settings_search.h"
#include "crypto/secure_wipe.h"

namespace lumvault::cli {
namespace {

struct WipedText {
    std::string Text;
    ~WipedText() { SecureZero(Text.data(), Text.size()); }
};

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

// No classic header under any seed: the picture may be sealed, which only the password tells.
RevealOutcome OpenSealed(ConstPixelRows bitmap, const std::function<std::string()>& password) {
    RevealOutcome outcome;
    // Too small to hold a sealed file either: nothing to ask a password for.
    if (SealedCapacity(bitmap.Width, bitmap.Height) < 0) return outcome;
    const WipedText typed{password()};
    outcome.Sealed = OpenSealedFile(bitmap, typed.Text);
    outcome.Result = outcome.Sealed ? RevealOutcome::Kind::SealedRevealed
                                    : RevealOutcome::Kind::NoSealedFile;
    return outcome;
}

}  // namespace

RevealOutcome RevealWithSearch(ConstPixelRows bitmap, const ContainerSettings& configured,
                               SearchUse use, const std::function<std::string()>& password) {
    std::optional<FoundContainer> found;
    if (use != SearchUse::Always) found = FindContainer(bitmap, configured);
    if (!found) {
        if (FindSeedCandidates(bitmap, configured.Seed, configured.Magic).empty()) {
            return OpenSealed(bitmap, password);
        }
        if (use == SearchUse::Never) return {};
    }
    const WipedText typed{password()};
    SearchControl control;
    if (found) {
        const HiddenFileHeader header = found->Header;
        TCipherManager manager;
        DecodedFile decoded = DecodeContainer(std::move(*found), typed.Text, configured, manager);
        if (decoded.Check != CheckResult::Mismatch || use == SearchUse::Never) {
            return Decoded(header, std::move(decoded));
        }
        control.ConfiguredTried = true;
    }

    SettingsSearchResult searched = SearchSettings(bitmap, typed.Text, configured, control);
    RevealOutcome outcome;
    switch (searched.Outcome) {
        case SearchOutcome::Found:
            outcome.Result = RevealOutcome::Kind::Revealed;
            outcome.Header = searched.Header;
            outcome.Decoded.Plain = std::move(searched.Plain);
            outcome.Decoded.Check = CheckResult::Verified;
            outcome.Notes = "found: " + DescribeSettings(searched.Settings) + "\n";
            return outcome;
        case SearchOutcome::NoCheck: {
            // The seed is known by the magic; cipher and mode can only be the configured ones.
            auto container = FindContainer(bitmap, searched.Settings);
            if (!container) return {};
            TCipherManager manager;
            outcome = Decoded(container->Header, DecodeContainer(std::move(*container), typed.Text,
                                                                 searched.Settings, manager));
            outcome.Notes = "found: " + DescribeSettings(searched.Settings) +
                            "\nThe container stores no check, so its cipher and mode cannot be "
                            "searched: the configured ones were used.\n";
            return outcome;
        }
        case SearchOutcome::NoContainer: return {};
        case SearchOutcome::NotFound:
        case SearchOutcome::Stopped: break;
    }
    outcome.Result = RevealOutcome::Kind::WrongPassword;
    outcome.Header = searched.Header;
    return outcome;
}

}  // namespace lumvault::cli
