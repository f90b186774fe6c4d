// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The checks that guard a user's file when it is hidden, one function each, called by both
// programs: a file hidden past one of them could never be revealed.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "container/bit_carrier.h"
#include "container/sealed/sealed_container.h"

namespace lumvault {

// A hide that must not start, or cannot finish, with a message that says why.
class EHideRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws EHideRefused unless the seed holds each of 0..7 exactly once: any other seed loses bits
// of every hidden byte. howToFix ends the message (where the program lets the user set the seed).
// Reading keeps any stored seed; only hiding needs this.
void CheckSeedCanHide(const BitSeed& seed, std::string_view howToFix);

// Throws EHideRefused for an empty password, from whatever source: anyone could reveal a file
// hidden under it.
void CheckPasswordCanHide(std::string_view password);

// Passwords of fewer characters than this are taken, with a warning.
inline constexpr std::size_t kShortPasswordCharacters = 8;

// For a password shorter than kShortPasswordCharacters (counted in UTF-8 characters), the
// warning both programs show before hiding under it: what a guess costs an attacker. Empty for
// a longer one.
std::string ShortPasswordWarning(std::string_view password);

// Whether a container of containerLength bytes (header included) fits a width x height picture:
// containerLength <= HideCapacity. Decided on the container actually prepared, whose length may
// differ from the size the file had when it was first looked at.
bool ContainerFits(std::int64_t containerLength, int width, int height);

// The two lines both programs show for a container that does not fit.
std::string TooBigMessage(std::int64_t containerLength, std::int64_t capacity);
// The same for a file too large for the sealed container of a width x height picture with those
// rooms (decide with SealedFits on the bytes actually read): its size and the largest file
// that fits sealed.
std::string SealedTooBigMessage(std::uint64_t fileSize, const SealedRooms& rooms, int width,
                                int height);

}  // namespace lumvault
