// SPDX-License-Identifier: GPL-2.0-or-later
// The checks both programs make before and while hiding, and the name a revealed file may take.
#include "container/hide_checks.h"

#include <gtest/gtest.h>

#include "container/short_name.h"

namespace lumvault {
namespace {

// Tries the decisions around hiding and revealing on small inputs: which seeds and passwords may
// hide, whether a container fits, what the refusal messages say, and which stored names may be
// used. A refused seed or an empty password throws EHideRefused, whereas a short password gets a
// warning text and a bad stored name a substitute. The size checks are plain arithmetic on pixel
// counts, and EmbedContainer guards its own limit apart from them.
TEST(HideChecks, OnlyAPermutationSeedMayHide) {
    EXPECT_NO_THROW(CheckSeedCanHide(DefaultBitSeed, "fix it"));
    EXPECT_NO_THROW(CheckSeedCanHide({7, 6, 5, 4, 3, 2, 1, 0}, "fix it"));
    const BitSeed refused[] = {BitSeed{}, UnpackBitSeed(-1), UnpackBitSeed(0x0101010101010101),
                               BitSeed{0, 1, 2, 3, 4, 5, 6, 8}, BitSeed{0, 0, 1, 2, 3, 4, 5, 6}};
    for (const BitSeed& seed : refused) {
        try {
            CheckSeedCanHide(seed, "Use the Seed dialog.");
            ADD_FAILURE() << "seed accepted";
        } catch (const EHideRefused& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("not a permutation of 0..7"), std::string::npos) << message;
            EXPECT_NE(message.find("Use the Seed dialog."), std::string::npos) << message;
        }
    }
}

TEST(HideChecks, AContainerFitsUpToTheCapacity) {
    // The capacity is one byte a pixel less 24: 100 x 100 gives 9976 and 8 x 6 gives exactly 24.
    // For 4 x 5 the difference would be negative, and nothing may fit.
    EXPECT_TRUE(ContainerFits(9976, 100, 100));
    EXPECT_FALSE(ContainerFits(9977, 100, 100));
    EXPECT_TRUE(ContainerFits(24, 8, 6));
    EXPECT_FALSE(ContainerFits(24, 4, 5));
    EXPECT_EQ(TooBigMessage(9984, 9976),
              "There is not enough space in image data to write such file\n"
              "File is 9984, but i can write 9976");
}

TEST(HideChecks, EmbeddingThatCannotPlaceEveryByteIsAnError) {
    // Four rows of 12 bytes make 16 pixels, so 17 bytes are one too many. The length must be
    // checked before the first write, or the picture would be left half changed.
    std::vector<std::uint8_t> pixels(3 * 4 * 4, 0x55);
    const std::vector<std::uint8_t> bytes(17, 0xAA);
    EXPECT_THROW(
        EmbedContainer({pixels.data(), 12, 4, 4}, bytes.data(), bytes.size(), DefaultBitSeed),
        std::invalid_argument);
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(3 * 4 * 4, 0x55)) << "no pixel touched";
    // EmbedContainer may fill each pixel; the 24 that ContainerFits keeps back are not its
    // concern.
    EXPECT_EQ(EmbedContainer({pixels.data(), 12, 4, 4}, bytes.data(), 16, DefaultBitSeed), 16);
}

struct StoredNameCase {
    const char* Stored;
    const char* Used;
};

TEST(HideChecks, OnlyAPlainStoredNameIsUsed) {
    // The accepted names have 8.3 form. The rest, such as path separators, control bytes, spaces,
    // a leading dot, a base over eight characters or an extension over three, are replaced as a
    // whole and not repaired.
    const StoredNameCase cases[] = {
        {"notes.txt", "notes.txt"},
        {"REPORT~1.DOC", "REPORT~1.DOC"},
        {"A", "A"},
        {"", "restored"},
        {".", "restored"},
        {"..", "restored"},
        {"a/b", "restored"},
        {"a\\b", "restored"},
        {"\x1b[2J.txt", "restored"},
        {"a\nb", "restored"},
        {"\xff.txt", "restored"},
        {"a b.txt", "restored"},
        {".bashrc", "restored"},
        {"toolongname", "restored"},
        {"x.long", "restored"},
    };
    for (const auto& c : cases) EXPECT_EQ(UsableStoredName(c.Stored), c.Used) << c.Stored;
}

// A picture too small to seal anything says so, instead of "File is 0, but i can write 0".
TEST(HideChecks, ASealedRefusalSaysWhatIsMissing) {
    const std::string tooSmall = SealedTooBigMessage(0, SealedRooms{}, 10, 10);
    EXPECT_NE(tooSmall.find("(10 x 10) has too few samples that can change for the sealed "
                            "container"),
              std::string::npos)
        << tooSmall;
    EXPECT_EQ(tooSmall.find("i can write 0"), std::string::npos) << tooSmall;
    // The two rooms differ so that the test can tell which one the message names: 801, not 400.
    const std::string tooBig = SealedTooBigMessage(5000, SealedRooms{400, 801}, 64, 48);
    EXPECT_NE(tooBig.find("File is 5000, but i can write 801 sealed"), std::string::npos) << tooBig;
}

TEST(HideChecks, PasswordsAreRefusedWhenEmptyAndWarnedAboutWhenShort) {
    EXPECT_THROW(CheckPasswordCanHide(""), EHideRefused);
    EXPECT_NO_THROW(CheckPasswordCanHide("x"));
    EXPECT_NE(ShortPasswordWarning("abc").find("only 3 characters"), std::string::npos);
    // Characters, not bytes: seven letters with an accent are still seven.
    EXPECT_NE(ShortPasswordWarning("caf\xC3\xA9 ol").find("only 7 characters"), std::string::npos);
    // Eight characters is the shortest length without a warning, and an empty string means there
    // is none. The accented password above has eight bytes, so counting bytes would have let it
    // pass.
    EXPECT_EQ(ShortPasswordWarning("eight ch"), "");
}

}  // namespace
}  // namespace lumvault
