// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sealed container: a file hidden so that only its password finds it. A random salt in 128
// fixed samples, keys from Argon2id, the file's name, size, time and bytes in a secret stream
// whose bits go one to a sample at password-keyed positions, written by LSB matching. Without
// the password a sealed picture cannot be told from a picture holding nothing, so every
// failure to open reads the same.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "container/bit_carrier.h"
#include "container/sealed/sealed_info.h"
#include "container/sealed/sealed_keys.h"
#include "container/work_control.h"

namespace lumvault {

// What reveal reports for a wrong password, a changed picture and a picture holding nothing.
inline constexpr char kNoSealedFileMessage[] = "No hidden file found for this password.";

inline constexpr std::size_t kSealedStreamHeaderBytes = 24;  // the secret stream's header
inline constexpr std::size_t kSealedMessageOverhead = 17;    // tag and authenticator
inline constexpr std::size_t kSealedChunkBytes = 65536;      // file bytes per message

// File messages: one per 64 KiB begun, and one (empty) for an empty file.
std::uint64_t SealedMessageCount(std::uint64_t fileSize);
// Bytes of the secret stream carrying a file: its header, the first message and the file's.
std::uint64_t SealedStreamBytes(std::uint64_t fileSize);
// The largest file a picture carries sealed, or -1 when it cannot carry even an empty one.
std::int64_t SealedCapacity(int width, int height);
inline bool SealedFits(std::uint64_t fileSize, int width, int height) {
    const std::int64_t capacity = SealedCapacity(width, height);
    return capacity >= 0 && fileSize <= static_cast<std::uint64_t>(capacity);
}

struct SealedInput {
    std::string_view Name;  // stored as SealedStoredName makes it
    std::int64_t ModifiedSeconds = 0;
    std::uint32_t ModifiedNanoseconds = 0;
    std::span<const std::uint8_t> Bytes;
};

struct SealedFile {
    SealedFileInfo Info;
    std::vector<std::uint8_t> Bytes;
};

// The control hears, between messages, the carried bits done and in all (salt included), and
// its stop ends the run with WorkStopped there, or before or after the key derivation, which
// cannot be interrupted. A seal stopped part-way leaves the picture part-changed: the caller
// keeps the cover it may want back.

// Hides the file under a fresh salt; takes the Argon2id time. Throws when the file does not fit
// (check SealedFits first). Each changed sample moves by one, up or down at random.
void SealFile(PixelRows picture, const SealedInput& input, std::string_view password,
              const WorkControl& control = {});
// The same with a given salt and the keys derived from it.
void SealFileWithKeys(PixelRows picture, const SealedInput& input, const SealedSalt& salt,
                      const SealedKeys& keys, const WorkControl& control = {});

// The salt's 128 bits as the picture holds them (meaningful only in a sealed picture); the
// picture needs at least 43 pixels.
SealedSalt ReadSealedSalt(ConstPixelRows picture);

// The hidden file, or nothing: for a wrong password, a changed carried bit and a picture
// holding no sealed file alike. Takes the Argon2id time unless the picture is too small to
// hold a sealed file at all.
std::optional<SealedFile> OpenSealedFile(ConstPixelRows picture, std::string_view password,
                                         const WorkControl& control = {});
// The same with the keys derived from the picture's salt.
std::optional<SealedFile> OpenSealedFileWithKeys(ConstPixelRows picture, const SealedKeys& keys,
                                                 const WorkControl& control = {});

}  // namespace lumvault
