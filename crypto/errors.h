#pragma once
// The framework's exceptions. The core throws; only the programs' edges catch.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace lumvault {

// A protection chain that would close a cycle.
class EProtection : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A cipher used wrongly: FailureCode 2 for a key that is too long under StrictKeyLength,
// 3 for coding without a loaded key; other codes for refused keys of a cipher's own.
class ECipherException : public std::runtime_error {
public:
    ECipherException(std::int32_t failureCode, const std::string& message)
        : std::runtime_error(message), failureCode_(failureCode) {}
    std::int32_t FailureCode() const { return failureCode_; }

private:
    std::int32_t failureCode_;
};

// A file that cannot be opened, created, read or written; the message names the file.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
