// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_keys.h"

#include <sodium.h>

#include <algorithm>
#include <new>

#include "container/sealed/sealed_sodium.h"

namespace lumvault {

// Draws salts and stretches a password into the two keys, with libsodium doing the cryptography.
// The assertions tie the array sizes to what its functions expect, as they take bare pointers.
static_assert(sizeof(SealedSalt) == crypto_pwhash_SALTBYTES);
static_assert(sizeof(SealedKey) == crypto_secretstream_xchacha20poly1305_KEYBYTES);
static_assert(sizeof(SealedKey) == crypto_stream_chacha20_ietf_KEYBYTES);

// sodium_memzero is used because a compiler may drop an ordinary fill of memory about to be
// released.
SealedKeys::~SealedKeys() {
    sodium_memzero(Encryption.data(), Encryption.size());
    sodium_memzero(Position.data(), Position.size());
}

SealedSalt RandomSealedSalt() {
    EnsureSodium();
    SealedSalt salt;
    randombytes_buf(salt.data(), salt.size());
    return salt;
}

SealedKeys DeriveSealedKeys(std::string_view password, const SealedSalt& salt) {
    EnsureSodium();
    std::array<std::uint8_t, 64> derived;
    // Fails only for want of memory: every length and parameter here is within the limits.
    if (crypto_pwhash(derived.data(), derived.size(), password.data(), password.size(), salt.data(),
                      kSealedOpsLimit, kSealedMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::bad_alloc();
    }
    SealedKeys keys;
    // The halves are part of the format: swapping them would make existing sealed pictures
    // unreadable.
    std::copy_n(derived.begin(), 32, keys.Encryption.begin());
    std::copy_n(derived.begin() + 32, 32, keys.Position.begin());
    sodium_memzero(derived.data(), derived.size());
    return keys;
}

}  // namespace lumvault
