// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The framework's exceptions. The core throws; only the programs' edges catch.
#include <cstdint>
#include <stdexcept>
#include <string>

// EFileError: the file layer's exception, thrown by the framework's file runs too.
#include "platform/file_error.h"

namespace lumvault {

// A protection chain that would close a cycle.
class EProtection : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The FailureCode of an ECipherException; callers compare the numbers, so they stay fixed.
enum class CipherFailure : std::int32_t {
    KeyTooShort = 1,  // shorter than the class's MinKeySize
    KeyTooLong = 2,   // longer than MaxKeySize under StrictKeyLength
    NoKey = 3,        // coding without a loaded key
};

// A cipher used wrongly.
class ECipherException : public std::runtime_error {
  public:
    ECipherException(CipherFailure failure, const std::string& message)
        : std::runtime_error(message), failureCode_(static_cast<std::int32_t>(failure)) {}
    std::int32_t FailureCode() const { return failureCode_; }

  private:
    std::int32_t failureCode_;
};

// Argument, state and invariant checks, kept apart so the kind of fault is plain.
[[noreturn]] void ThrowInvalidArgument(const std::string& what);
[[noreturn]] void ThrowBadState(const std::string& what);
[[noreturn]] void ThrowInvariantBroken(const std::string& what);

inline void CheckArgument(bool ok, const char* what) {
    if (!ok) ThrowInvalidArgument(what);
}
inline void CheckState(bool ok, const char* what) {
    if (!ok) ThrowBadState(what);
}
inline void CheckInvariant(bool ok, const char* what) {
    if (!ok) ThrowInvariantBroken(what);
}

}  // namespace lumvault
