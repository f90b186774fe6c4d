// SPDX-License-Identifier: GPL-2.0-or-later
#include "crypto/key_setup.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "crypto/cipher.h"
#include "crypto/hash.h"
#include "crypto/skein.h"
#include "platform/secure_wipe.h"

namespace lumvault {

void StretchKey(std::uint8_t* buffer, std::size_t n) {
    // The Skein computation is built in, so there is no library to miss; a refused call can
    // only mean a digest length the function does not take.
    std::vector<std::uint8_t> temporary(n);
    for (int round = 0; round < 256; ++round) {
        if (hashnowadv(static_cast<std::int32_t>(8 * n), buffer, temporary.data(),
                       static_cast<std::int32_t>(n)) != 0) {
            SecureZero(temporary.data(), n);
            throw std::runtime_error("Key stretching failed: unsupported digest length.");
        }
        std::memcpy(buffer, temporary.data(), n);
    }
    SecureZero(temporary.data(), n);
}

std::array<std::uint8_t, 32> StretchedPasswordDigest(std::string_view password) {
    auto digest =
        RipeMD256(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
    StretchKey(digest.data(), digest.size());
    return digest;
}

void TCipher::KeyFromPassword(std::string_view password, const std::uint8_t* iv) {
    THash& hash = KeyHash();
    hash.Start();
    hash.Absorb(reinterpret_cast<const std::uint8_t*>(password.data()),
                static_cast<std::int64_t>(password.size()));
    hash.Finish();
    const std::int32_t digestLength = hash.DigestLength();
    std::uint8_t* digest = hash.DigestBytes();
    StretchKey(digest, static_cast<std::size_t>(digestLength));
    LoadKey(digest, std::min(digestLength, MaxKeySize()), iv);
    // Scramble the digest left in the hash object with the new key.
    EncryptBytes(digest, digest, digestLength);
    RestartChain();
    SetStateBit(KeyFromPasswordBit, true);
}

}  // namespace lumvault
