// SPDX-License-Identifier: GPL-2.0-or-later
#include "flows/reveal_flow.h"

#include <utility>

#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_file.h"
#include "container/sealed/sealed_jpeg.h"
#include "container/settings_search.h"
#include "container/short_name.h"
#include "crypto/cipher_manager.h"
#include "platform/secure_wipe.h"

namespace lumvault {
namespace {

using WipedText = Wiped<std::string>;
using WipedBytes = Wiped<std::vector<std::uint8_t>>;

bool SameSettings(const ContainerSettings& a, const ContainerSettings& b) {
    return a.Seed == b.Seed && a.CipherName == b.CipherName && a.Mode == b.Mode;
}

RevealResult Ended(RevealResult::Kind kind) {
    RevealResult result;
    result.Result = kind;
    return result;
}

// One reveal: the state the steps share.
class RevealRun {
  public:
    RevealRun(const RevealRequest& request, RevealAnswers& answers)
        : request_(request), answers_(answers) {}

    RevealResult Run();

  private:
    bool AskPassword();
    bool WantSearch() const;
    bool ChooseTarget(const std::string& storedName);
    std::optional<RevealResult> TrySealed();
    RevealResult RevealJpeg();
    RevealResult Search(bool configuredTried, bool classicFound);
    RevealResult WriteClassic(bool verified);

    const RevealRequest& request_;
    RevealAnswers& answers_;
    std::optional<WipedText> password_;
    std::optional<RevealTarget> target_;
    std::string targetName_;  // the stored name the target was chosen for
    bool sealedTried_ = false;
    WipedBytes plain_;
    RevealResult found_;  // what the search found, carried to the result
};

bool RevealRun::AskPassword() {
    if (password_) return true;
    std::optional<std::string> typed = answers_.Password();
    if (!typed) return false;
    password_.emplace(WipedText{std::move(*typed)});
    return true;
}

bool RevealRun::WantSearch() const {
    switch (request_.Search) {
        case SearchUse::Always:
            return true;
        case SearchUse::Never:
            return false;
        case SearchUse::WhenNeeded:
            break;
    }
    return answers_.SearchOtherSettings();
}

// The classic file's name is the header's: a window asks where to write it before the
// password. Asked again only when the search finds a header that stores another name.
bool RevealRun::ChooseTarget(const std::string& storedName) {
    const std::string usable = storedName.empty() ? std::string() : UsableStoredName(storedName);
    if (target_ && usable == targetName_) return true;
    target_ = answers_.Target(usable, /*sealed=*/false);
    targetName_ = usable;
    return target_.has_value();
}

// The sealed file the password opens, written where it goes; nothing when none opens.
std::optional<RevealResult> RevealRun::TrySealed() {
    sealedTried_ = true;
    std::optional<SealedFile> sealed;
    answers_.Run(RevealStep::OpeningSealed, [&](const WorkControl& control) {
        sealed = request_.Coefficients.empty()
                     ? OpenSealedFile(request_.Pixels, password_->Value, control)
                     : OpenSealedJpegFile(request_.Coefficients, password_->Value, control);
    });
    if (!sealed) return std::nullopt;
    const WipedBytes bytes{std::move(sealed->Bytes)};
    // A target chosen for a classic file stays: the user named the file already.
    if (!target_) {
        target_ = answers_.Target(UsableSealedName(sealed->Info.Name), /*sealed=*/true);
        if (!target_) return Ended(RevealResult::Kind::Cancelled);
    }
    answers_.Run(RevealStep::Writing, [&](const WorkControl&) {
        WriteFileReplacing(target_->Path, bytes.Value, PendingFile::Unnamed, target_->WhenExists);
        SetModifiedTime(target_->Path, sealed->Info.ModifiedSeconds,
                        sealed->Info.ModifiedNanoseconds);
    });
    RevealResult result = Ended(RevealResult::Kind::SealedRevealed);
    result.WrittenTo = target_->Path;
    result.Verified = true;
    return result;
}

RevealResult RevealRun::WriteClassic(bool verified) {
    answers_.Run(RevealStep::Writing, [&](const WorkControl&) {
        WriteFileReplacing(target_->Path, plain_.Value, PendingFile::Unnamed, target_->WhenExists);
    });
    RevealResult result = std::move(found_);
    result.Result = RevealResult::Kind::Revealed;
    result.WrittenTo = target_->Path;
    result.Verified = verified;
    return result;
}

// The seed, cipher and mode searched under the magic in force.
RevealResult RevealRun::Search(bool configuredTried, bool classicFound) {
    const ContainerSettings& configured = request_.Settings;
    SearchOptions options;
    options.ConfiguredTried = configuredTried;
    // Asked for outright, the search tries everything; otherwise its work is bounded.
    if (request_.Search == SearchUse::Always) options.MaxWork = 0;
    options.OnSeed = [this](std::size_t index, std::size_t count, const BitSeed& seed) {
        answers_.SearchingSeed(index, count, seed);
    };
    SettingsSearchResult searched;
    std::optional<FoundContainer> unchecked;
    DecodedFile decoded;
    bool decodedUnchecked = false;
    try {
        answers_.Run(RevealStep::Searching, [&](const WorkControl& control) {
            searched =
                SearchSettings(request_.Pixels, password_->Value, configured, control, options);
            if (searched.Outcome != SearchOutcome::NoCheck) return;
            // The magic gives the seed; cipher and mode can only be the ones in force.
            unchecked = FindContainer(request_.Pixels, searched.Settings, control);
            if (!unchecked) return;
            TCipherManager manager;
            decoded = DecodeContainer(std::move(*unchecked), password_->Value, searched.Settings,
                                      manager, control);
            decodedUnchecked = true;
        });
    } catch (const WorkStopped&) {
        // Stopped during the search, or while the file it found was read or decrypted.
        SecureZero(decoded.Plain.data(), decoded.Plain.size());
        return Ended(RevealResult::Kind::SearchStopped);
    }
    const RevealResult::Kind nothing =
        classicFound ? RevealResult::Kind::WrongPassword : RevealResult::Kind::NoHiddenData;
    switch (searched.Outcome) {
        case SearchOutcome::Found:
            plain_.Value = std::move(searched.Plain);
            found_.FoundSettings = searched.Settings;
            if (!SameSettings(searched.Settings, configured)) {
                // Every setting tried is one more chance for a wrong password to match.
                found_.Notes.push_back(
                    "The file was found by the search, not under your settings: " +
                    std::to_string(searched.PairsTried) +
                    " settings were tried, and a wrong password matches one of that many checks "
                    "about once in " +
                    std::to_string(ChanceMatchOneIn(searched.PairsTried)) +
                    " searches. If the file is not what you hid, the password was wrong.");
            }
            if (!ChooseTarget(searched.Header.ShortName)) {
                return Ended(RevealResult::Kind::Cancelled);
            }
            return WriteClassic(/*verified=*/true);
        case SearchOutcome::NoCheck:
            found_.Notes.emplace_back(
                "The container stores no check, so its cipher and mode cannot be searched: the "
                "configured ones were used.");
            plain_.Value = std::move(decoded.Plain);
            if (!decodedUnchecked) {
                RevealResult none = std::move(found_);
                none.Result = nothing;
                return none;
            }
            found_.FoundSettings = searched.Settings;
            if (!ChooseTarget(searched.Header.ShortName)) {
                return Ended(RevealResult::Kind::Cancelled);
            }
            return WriteClassic(decoded.Check == CheckResult::Verified);
        case SearchOutcome::Bounded: {
            RevealResult bounded = Ended(RevealResult::Kind::WrongPassword);
            bounded.Bounded = true;
            return bounded;
        }
        case SearchOutcome::Stopped:
            return Ended(RevealResult::Kind::SearchStopped);
        case SearchOutcome::NoContainer:
            return Ended(nothing);
        case SearchOutcome::NotFound:
            break;
    }
    return Ended(RevealResult::Kind::WrongPassword);
}

// A JPEG holds a sealed file in its coefficients or nothing; every way of finding none gives
// the sealed container's one answer.
RevealResult RevealRun::RevealJpeg() {
    if (!SealedJpegMayHold(request_.Coefficients)) return Ended(RevealResult::Kind::NoHiddenData);
    if (!AskPassword()) return Ended(RevealResult::Kind::Cancelled);
    if (auto sealed = TrySealed()) return std::move(*sealed);
    return Ended(RevealResult::Kind::NoSealedFile);
}

RevealResult RevealRun::Run() {
    if (!request_.Coefficients.empty()) return RevealJpeg();
    const ConstPixelRows& pixels = request_.Pixels;
    const ContainerSettings& settings = request_.Settings;
    const bool searchFirst = request_.Search == SearchUse::Always;
    std::optional<FoundContainer> found;
    std::vector<SeedCandidate> candidates;
    answers_.Run(RevealStep::ReadingPixels, [&](const WorkControl& control) {
        if (!searchFirst) found = FindContainer(pixels, settings, control);
        // Another seed may have written the header: the search finds it by the magic.
        if (!found) candidates = FindSeedCandidates(pixels, settings.Seed, settings.Magic);
    });
    const bool sealedRoom = SealedMayHold(pixels);

    if (!found) {
        if (candidates.empty() && !sealedRoom) return Ended(RevealResult::Kind::NoHiddenData);
        // Without a classic header under the settings in force, the sealed container comes
        // first: only the password tells whether the picture holds one.
        if (sealedRoom && (!searchFirst || candidates.empty())) {
            if (!AskPassword()) return Ended(RevealResult::Kind::Cancelled);
            if (auto sealed = TrySealed()) return std::move(*sealed);
            // The same answer as for a sealed picture and a wrong password.
            if (candidates.empty()) return Ended(RevealResult::Kind::NoSealedFile);
        }
        if (!WantSearch()) return Ended(RevealResult::Kind::NoHiddenData);
        if (!ChooseTarget(candidates.front().Header.ShortName)) {
            return Ended(RevealResult::Kind::Cancelled);
        }
        if (!AskPassword()) return Ended(RevealResult::Kind::Cancelled);
        RevealResult searched = Search(/*configuredTried=*/false, /*classicFound=*/false);
        if (searched.Result == RevealResult::Kind::Revealed ||
            searched.Result == RevealResult::Kind::Cancelled ||
            searched.Result == RevealResult::Kind::SearchStopped || !sealedRoom || sealedTried_) {
            return searched;
        }
        // Searched first and found nothing: the sealed container is still to be tried.
        if (auto sealed = TrySealed()) return std::move(*sealed);
        return searched;
    }

    // Where to write is asked before the password, so that Cancel leaves nothing behind.
    if (!ChooseTarget(found->Header.ShortName)) return Ended(RevealResult::Kind::Cancelled);
    if (!AskPassword()) return Ended(RevealResult::Kind::Cancelled);
    DecodedFile decoded;
    answers_.Run(RevealStep::Decrypting, [&](const WorkControl& control) {
        TCipherManager manager;
        decoded = DecodeContainer(std::move(*found), password_->Value, settings, manager, control);
        if (decoded.Check == CheckResult::Mismatch) {
            SecureZero(decoded.Plain.data(), decoded.Plain.size());
            decoded.Plain.clear();
        }
    });
    if (decoded.Check != CheckResult::Mismatch) {
        plain_.Value = std::move(decoded.Plain);
        return WriteClassic(decoded.Check == CheckResult::Verified);
    }
    if (sealedRoom) {
        if (auto sealed = TrySealed()) return std::move(*sealed);
    }
    if (!WantSearch()) return Ended(RevealResult::Kind::WrongPassword);
    return Search(/*configuredTried=*/true, /*classicFound=*/true);
}

}  // namespace

RevealResult RunRevealFlow(const RevealRequest& request, RevealAnswers& answers) {
    try {
        return RevealRun(request, answers).Run();
    } catch (const WorkStopped&) {
        // Every plain byte the run held is wiped on the way out; nothing was written.
        return Ended(RevealResult::Kind::Stopped);
    }
}

}  // namespace lumvault
