// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sealed container's password key: Argon2id over the password and a 16-byte random salt,
// with parameters fixed by the format, split into an encryption key and a position key.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "container/sealed/sealed_permutation.h"

namespace lumvault {

using SealedSalt = std::array<std::uint8_t, 16>;

// Argon2id version 1.3, three passes over 256 MiB; part of the format, never a setting.
inline constexpr unsigned long long kSealedOpsLimit = 3;
inline constexpr std::size_t kSealedMemLimit = std::size_t{256} << 20;

// Both keys; overwritten when released.
struct SealedKeys {
    SealedKey Encryption{};  // the secret stream's key: bytes 0..31 of the Argon2id output
    SealedKey Position{};    // the position permutation's key: bytes 32..63
    SealedKeys() = default;
    SealedKeys(const SealedKeys&) = default;
    SealedKeys& operator=(const SealedKeys&) = default;
    ~SealedKeys();
};

// A fresh salt from the system's generator.
SealedSalt RandomSealedSalt();

// Takes the Argon2id time (about a second) and 256 MiB while it runs. The password is taken as
// the bytes given (the programs pass UTF-8). Throws std::bad_alloc when the memory cannot be had.
SealedKeys DeriveSealedKeys(std::string_view password, const SealedSalt& salt);

}  // namespace lumvault
