// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/errors.h"

namespace lumvault {

// Turns failed checks into standard exceptions; std::invalid_argument is itself a
// std::logic_error, so a handler for the latter receives all three kinds.
void ThrowInvalidArgument(const std::string& what) {
    throw std::invalid_argument(what);
}
void ThrowBadState(const std::string& what) {
    throw std::logic_error("bad state: " + what);
}
void ThrowInvariantBroken(const std::string& what) {
    throw std::logic_error("invariant broken: " + what);
}

}  // namespace lumvault
