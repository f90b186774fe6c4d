// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sealed container: a file hidden so that only its password finds it. A random salt in 128
// fixed samples, keys from Argon2id, the file's name, size, time and bytes in a secret stream
// carried by the samples at password-keyed positions, which change by one step where the
// picture's content hides it best (sealed_adaptive.h). Without the password a sealed picture
// cannot be told from a picture holding nothing, so every failure to open reads the same.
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
// The largest file whose stream takes at most streamBytes, or -1 when not even an empty one's.
std::int64_t SealedFileForStream(std::uint64_t streamBytes);

// The largest file a picture carries sealed by the adaptive version (the one every hide
// writes), or -1 when none fits. Safe keeps to a quarter of a stream bit for each sample that
// can change, the rate where the field's detectors stay at chance; Largest goes to half a bit,
// where the syndrome code still finds an answer around the samples that must not change.
struct SealedRooms {
    std::int64_t Safe = -1;
    std::int64_t Largest = -1;
};
SealedRooms SealedRoomsOf(ConstPixelRows picture);
inline bool SealedFits(std::uint64_t fileSize, const SealedRooms& rooms) {
    return rooms.Largest >= 0 && fileSize <= static_cast<std::uint64_t>(rooms.Largest);
}

// The largest file the first version carried (one stream bit in each sample), or -1.
std::int64_t SealedScatteredCapacity(int width, int height);

// Whether the picture is large enough for either version to hold a file at all: only then
// does opening it cost a key derivation.
bool SealedMayHold(ConstPixelRows picture);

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

// The control hears the work done and in all, and its stop ends the run with WorkStopped
// between its steps, or before or after the key derivation, which cannot be interrupted. A seal
// stopped part-way leaves the picture part-changed: the caller keeps the cover it may want back.

// Hides the file under a fresh salt; takes the Argon2id time. Throws std::invalid_argument when
// the file does not fit (check SealedFits first) and std::runtime_error when the samples that
// must not change leave no way to carry it. A grey picture stays grey.
void SealFile(PixelRows picture, const SealedInput& input, std::string_view password,
              const WorkControl& control = {});
// The same with a given salt and the keys derived from it.
void SealFileWithKeys(PixelRows picture, const SealedInput& input, const SealedSalt& salt,
                      const SealedKeys& keys, const WorkControl& control = {});
// The first version, one stream bit in each keyed sample: still read, written only to compare.
void SealScatteredFileWithKeys(PixelRows picture, const SealedInput& input, const SealedSalt& salt,
                               const SealedKeys& keys, const WorkControl& control = {});

// The salt's 128 bits as the picture holds them (meaningful only in a sealed picture); the
// picture needs at least 128 samples.
SealedSalt ReadSealedSalt(ConstPixelRows picture);

// The hidden file, or nothing: for a wrong password, a changed carried bit and a picture
// holding no sealed file alike. Either version is found with one key derivation, which takes
// the Argon2id time unless the picture is too small to hold a sealed file at all.
std::optional<SealedFile> OpenSealedFile(ConstPixelRows picture, std::string_view password,
                                         const WorkControl& control = {});
// The same with the keys derived from the picture's salt.
std::optional<SealedFile> OpenSealedFileWithKeys(ConstPixelRows picture, const SealedKeys& keys,
                                                 const WorkControl& control = {});

}  // namespace lumvault
