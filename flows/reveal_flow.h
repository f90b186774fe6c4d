// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Getting a hidden file back, once for both programs: the order of the tries, the checks and
// the notes. The classic container under the settings in force comes first, then the sealed
// container (one key derivation, found by the password alone), then, when wanted, the search
// for the seed, cipher and mode a classic picture was hidden with. A JPEG is opened in its DCT
// coefficients alone. Whatever the flow needs
// from the user (the password, whether to search, where to write) it asks through
// RevealAnswers, in an order that lets a window ask where to write before the password, so
// that Cancel leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "container/hidden_file.h"
#include "container/sealed/jpeg_samples.h"
#include "container/work_control.h"
#include "platform/pixel_rows.h"
#include "platform/safe_file.h"

namespace lumvault {

enum class SearchUse {
    WhenNeeded,  // last, when neither the settings in force nor the sealed container open it
    Always,      // first (it begins with the settings in force), without being asked
    Never,       // the settings in force and the sealed container only
};

// The steps that take a while, for progress captions; the search is the one worth stopping.
enum class RevealStep { ReadingPixels, Decrypting, OpeningSealed, Searching, Writing };

struct RevealTarget {
    std::string Path;
    Existing WhenExists = Existing::Replace;
};

class RevealAnswers {
  public:
    virtual ~RevealAnswers() = default;
    // The password; nothing when the user cancelled.
    virtual std::optional<std::string> Password() = 0;
    // No file opens under the settings in force: search the others? Asked only with
    // SearchUse::WhenNeeded.
    virtual bool SearchOtherSettings() = 0;
    // Where the file goes. usableName is the name the picture stored, made safe to use as a
    // file name (empty when a classic picture stored none); sealed tells which container holds
    // it. Nothing when the user cancelled; throws to refuse the place.
    virtual std::optional<RevealTarget> Target(const std::string& usableName, bool sealed) = 0;
    // Runs one step's work, which reports its progress and checks for a stop through the
    // control it is given.
    virtual void Run(RevealStep step, const std::function<void(const WorkControl&)>& work) = 0;
    // The search starts on one more seed that fits the picture's header.
    virtual void SearchingSeed(std::size_t /*index*/, std::size_t /*count*/,
                               const BitSeed& /*seed*/) {}
};

struct RevealRequest {
    ConstPixelRows Pixels;
    // A JPEG's DCT coefficients, when the picture is a JPEG: its file can only be a sealed one
    // in them (a JPEG's pixels keep no hidden bits), so the password is asked and they alone are
    // opened; Pixels is not used.
    std::span<const CoefficientPlane> Coefficients;
    ContainerSettings Settings;  // the settings in force
    SearchUse Search = SearchUse::WhenNeeded;
};

struct RevealResult {
    enum class Kind {
        Cancelled,       // the user cancelled a question; nothing was written
        NoHiddenData,    // no container under any seed, and no room for a sealed one
        NoSealedFile,    // room for a sealed file, but none opens and no classic header is there
        WrongPassword,   // a classic container that no tried setting decrypts
        SearchStopped,   // the user stopped the search
        Stopped,         // the user stopped another step; nothing was written
        Revealed,        // the classic container's file, written
        SealedRevealed,  // the sealed file, written with its stored time
    };
    Kind Result = Kind::NoHiddenData;
    std::string WrittenTo;
    bool Verified = false;  // a classic file's check matched (else it may be garbage)
    // The settings the search found the file under.
    std::optional<ContainerSettings> FoundSettings;
    bool Bounded = false;  // the search stopped at its bound of work, not having tried all
    // Lines for the user about how the file was found (the odds of a chance match, a container
    // without a check).
    std::vector<std::string> Notes;
};

RevealResult RunRevealFlow(const RevealRequest& request, RevealAnswers& answers);

}  // namespace lumvault
