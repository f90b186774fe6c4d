// SPDX-License-Identifier: GPL-2.0-or-later
#include "container/hide_checks.h"

#include <algorithm>
#include <cstdio>

#include "container/sealed/sealed_container.h"

namespace lumvault {

void CheckSeedCanHide(const BitSeed& seed, std::string_view howToFix) {
    // Reading the seed back inverts the placing of the bits, which works only if no bit number is
    // missing or doubled.
    if (IsPermutation(seed)) return;
    std::string entries;
    for (const std::uint8_t entry : seed) {
        if (!entries.empty()) entries += ',';
        // Converted to decimal text, because appending the entry itself would add a character with
        // that code. The default seed would read 5,2,7,0,3,6,1,4.
        entries += std::to_string(entry);
    }
    std::string message = "The bit seed " + entries +
                          " is not a permutation of 0..7: a file hidden with it could never be "
                          "revealed.";
    if (!howToFix.empty()) {
        message += ' ';
        message += howToFix;
    }
    throw EHideRefused(message);
}

// Only the empty password is refused; a short one passes here and gets just the text of
// ShortPasswordWarning.
void CheckPasswordCanHide(std::string_view password) {
    if (password.empty()) {
        throw EHideRefused(
            "An empty password is refused: anyone could reveal a file hidden "
            "without one.");
    }
}

// Three letters of two bytes each count as 3 characters, not 6, and the message then names 26 x 26
// x 26 = 17576 passwords. Seven characters still warn, eight return an empty string.
std::string ShortPasswordWarning(std::string_view password) {
    // UTF-8 continuation bytes do not start a character.
    const auto characters = static_cast<std::size_t>(
        std::count_if(password.begin(), password.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    if (characters >= kShortPasswordCharacters) return {};
    // At most seven factors are multiplied, giving 8031810176. That is too large for 32 bits but
    // exact in a double, and its ten digits fit easily in the buffer below.
    double lowerCaseWords = 1;
    for (std::size_t i = 0; i < characters; ++i) lowerCaseWords *= 26;
    char count[32];
    std::snprintf(count, sizeof count, "%.0f", lowerCaseWords);
    return "This password has only " + std::to_string(characters) +
           " characters. A guess costs an attacker about a second of one processor core against "
           "the sealed container and well under a millisecond against the classic one, so "
           "every password of that length falls to a search (all " +
           count + " made of lower-case letters, say). " +
           std::to_string(kShortPasswordCharacters) +
           " or more characters, or a few words, resist it.";
}

bool ContainerFits(std::int64_t containerLength, int width, int height) {
    // An exact fit is accepted. A 100 x 100 picture has a capacity of 9976, so it takes a
    // container of 9976 bytes, 9952 of them carried, in line with LargestFittingFile.
    return containerLength <= HideCapacity(width, height);
}

std::string TooBigMessage(std::int64_t containerLength, std::int64_t capacity) {
    return "There is not enough space in image data to write such file\nFile is " +
           std::to_string(containerLength) + ", but i can write " + std::to_string(capacity);
}

std::string SealedTooBigMessage(std::uint64_t fileSize, const SealedRooms& rooms, int width,
                                int height) {
    if (rooms.Largest <= 0) {
        // "File is 0, but i can write 0" would read as a contradiction: say what is missing.
        return "There is not enough space in image data to write such file\nThe picture (" +
               std::to_string(width) + " x " + std::to_string(height) +
               ") has too few samples that can change for the sealed container to hold a file "
               "at all";
    }
    // Both numbers here are file bytes, whereas TooBigMessage counts the container with its
    // header.
    return "There is not enough space in image data to write such file\nFile is " +
           std::to_string(fileSize) + ", but i can write " + std::to_string(rooms.Largest) +
           " sealed";
}

}  // namespace lumvault
