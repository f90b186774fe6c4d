#include "container/hide_checks.h"

#include <algorithm>

#include "container/sealed_container.h"

namespace lumvault {

void CheckSeedCanHide(const BitSeed& seed, std::string_view howToFix) {
    if (IsPermutation(seed)) return;
    std::string entries;
    for (const std::uint8_t entry : seed) {
        if (!entries.empty()) entries += ',';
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

bool ContainerFits(std::int64_t containerLength, int width, int height) {
    return containerLength <= HideCapacity(width, height);
}

std::string TooBigMessage(std::int64_t containerLength, std::int64_t capacity) {
    return "There is not enough space in image data to write such file\nFile is " +
           std::to_string(containerLength) + ", but i can write " + std::to_string(capacity);
}

std::string SealedTooBigMessage(std::uint64_t fileSize, int width, int height) {
    const std::int64_t capacity = std::max<std::int64_t>(0, SealedCapacity(width, height));
    return "There is not enough space in image data to write such file\nFile is " +
           std::to_string(fileSize) + ", but i can write " + std::to_string(capacity) + " sealed";
}

}  // namespace lumvault
