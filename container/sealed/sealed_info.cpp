// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/sealed/sealed_info.h"

#include <algorithm>
#include <cstring>

#include "crypto/bytes.h"
#include "crypto/errors.h"

namespace lumvault {
namespace {

// Packs a file's description into the fixed 277-byte first message and unpacks it again, with the
// name handled on both sides. SealedStoredName makes any name valid UTF-8 that fits the field
// before encoding, while UsableSealedName judges a decoded name before it may name a file on disk.
// Both walk the text with Utf8CharLength, so they agree on what a character is. Decoding checks
// the layout but not the name's characters, so a decoded name still has to go through
// UsableSealedName.
constexpr std::size_t kLengthOffset = 1;
constexpr std::size_t kNameOffset = 2;
// Each offset builds on the one before: size at 257, seconds at 265, nanoseconds at 273, ending at
// 277, which is kSealedInfoBytes. Moving a field changes the format.
constexpr std::size_t kSizeOffset = kNameOffset + kSealedNameBytes;
constexpr std::size_t kSecondsOffset = kSizeOffset + 8;
constexpr std::size_t kNanosecondsOffset = kSecondsOffset + 8;
constexpr std::uint32_t kNanosecondsPerSecond = 1000000000;

// The length of the well-formed UTF-8 character at text[at], or 0 when none starts there.
std::size_t Utf8CharLength(std::string_view text, std::size_t at) {
    // Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // A character cut off by the end of the text counts as malformed, and the test keeps the reads
    // below inside the text.
    if (at + length > text.size()) return 0;
    // Only the second byte has a range that depends on the lead: ED A0 80, a surrogate, fails here
    // because A0 is above 9F.
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

// The characters that reorder the text around them (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069): in a file name they make "report\u202Etxt.exe" show as "reportexe.txt".
bool IsBidiControl(std::string_view character) {
    if (character == "\xD8\x9C") return true;
    if (character.size() != 3 || character[0] != '\xE2') return false;
    // U+202E is E2 80 AE and so falls in the AA to AE range; U+2066 to U+2069 are E2 81 A6 to E2
    // 81 A9.
    const auto second = static_cast<unsigned char>(character[1]);
    const auto third = static_cast<unsigned char>(character[2]);
    return (second == 0x80 &&
            (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) ||
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

}  // namespace

std::string SealedStoredName(std::string_view name) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string stored;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = Utf8CharLength(name, at);
        const std::string_view piece = length ? name.substr(at, length) : kReplacement;
        // Stops at the first piece that does not fit instead of trying shorter ones later, so the
        // result is always a prefix. Replacements count with their three bytes: of 86 bad bytes,
        // 85 are kept as U+FFFD.
        if (stored.size() + piece.size() > kSealedNameBytes) break;
        stored += piece;
        // A bad byte is skipped alone, so a valid character right after it survives; two bad bytes
        // in a row give two replacements.
        at += length ? length : 1;
    }
    return stored;
}

std::string UsableSealedName(std::string_view stored) {
    constexpr const char* kRestored = "restored";
    if (stored.empty() || stored == "." || stored == "..") return kRestored;
    for (std::size_t at = 0; at < stored.size();) {
        const std::size_t length = Utf8CharLength(stored, at);
        if (length == 0) return kRestored;
        const auto lead = static_cast<unsigned char>(stored[at]);
        const auto next = length > 1 ? static_cast<unsigned char>(stored[at + 1]) : 0;
        // Besides the ASCII controls this catches U+0080 to U+009F, which UTF-8 writes as C2 80 to
        // C2 9F.
        const bool control = lead < 0x20 || lead == 0x7F || (lead == 0xC2 && next < 0xA0);
        if (control || IsBidiControl(stored.substr(at, length)) || lead == '/' || lead == '\\') {
            return kRestored;
        }
        at += length;
    }
    return std::string(stored);
}

std::array<std::uint8_t, kSealedInfoBytes> EncodeSealedInfo(const SealedFileInfo& info,
                                                            std::uint8_t version) {
    CheckArgument(info.Name.size() <= kSealedNameBytes, "a stored name is at most 255 bytes");
    CheckArgument(info.ModifiedNanoseconds < kNanosecondsPerSecond,
                  "nanoseconds of a time are below one second");
    // The zero fill is what pads the name; DecodeSealedInfo rejects a message with anything else
    // behind the name.
    std::array<std::uint8_t, kSealedInfoBytes> bytes{};
    bytes[0] = version;
    bytes[kLengthOffset] = static_cast<std::uint8_t>(info.Name.size());
    std::memcpy(bytes.data() + kNameOffset, info.Name.data(), info.Name.size());
    StoreLE64(bytes.data() + kSizeOffset, info.Size);
    StoreLE64(bytes.data() + kSecondsOffset, static_cast<std::uint64_t>(info.ModifiedSeconds));
    StoreLE32(bytes.data() + kNanosecondsOffset, info.ModifiedNanoseconds);
    return bytes;
}

// The caller must supply all 277 bytes, as the pointer carries no length to check.
std::optional<SealedFileInfo> DecodeSealedInfo(const std::uint8_t* bytes, std::uint8_t version) {
    if (bytes[0] != version) return std::nullopt;
    const std::size_t length = bytes[kLengthOffset];
    const std::uint8_t* name = bytes + kNameOffset;
    // The length comes from one byte and cannot pass 255, so the range never runs backwards; at
    // 255 it is empty.
    if (std::any_of(name + length, name + kSealedNameBytes, [](std::uint8_t b) { return b; })) {
        return std::nullopt;
    }
    SealedFileInfo info;
    info.Name.assign(reinterpret_cast<const char*>(name), length);
    info.Size = LoadLE64(bytes + kSizeOffset);
    info.ModifiedSeconds = static_cast<std::int64_t>(LoadLE64(bytes + kSecondsOffset));
    info.ModifiedNanoseconds = LoadLE32(bytes + kNanosecondsOffset);
    if (info.ModifiedNanoseconds >= kNanosecondsPerSecond) return std::nullopt;
    return info;
}

}  // namespace lumvault
