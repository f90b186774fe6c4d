// SPDX-License-Identifier: GPL-2.0-or-later
// Hide and Reveal under faults, through the shared core the programs call: a source file that
// vanished or cannot be read, and a restored file that meets a full disk, a read-only folder or
// a vanished folder. Every file the user had stays as it was and nothing is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "container/hidden_file.h"
#include "crypto/cipher_registry.h"
#include "crypto/errors.h"
#include "fault_injection.h"
#include "platform/safe_file.h"
#include "tests/support/hex.h"

namespace lumvault::faults {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "correct horse";

// Each test gets a new fixture, with its own folder, files and picture.
class HideRevealFaults : public ::testing::Test {
  protected:
    // The paths are built from dir_, which must therefore stay declared before them.
    HideRevealFaults()
        : source_((dir_ / "notes.txt").string()), restored_((dir_ / "restored.txt").string()) {
        RegisterCatalogue();
        // The two files differ in length and seed, so a replaced or cut older file shows up in a
        // comparison.
        test::WriteFileBytes(source_, test::SeededBytes(5000, 3));
        test::WriteFileBytes(restored_, test::SeededBytes(700, 4));  // an older file of the user's
        // 3 bytes for each of 100 x 100 pixels, 30000 in all.
        pixels_.assign(3 * 100 * 100, 0x80);
    }

    // A view into pixels_, not a copy: embedding through it changes the fixture's picture. The
    // stride of 300 is 3 bytes times 100 pixels, with no padding.
    PixelRows Rows() { return {pixels_.data(), 300, 100, 100}; }

    // Hide as the programs do: encrypt in memory, then spread over the pixels.
    void Hide() {
        TCipherManager manager;
        // Completes before any pixel is written, so an error in reading the source leaves the
        // picture as it was.
        const PreparedContainer prepared = PrepareContainer(source_, kPassword, settings_, manager);
        EmbedContainer(Rows(), prepared.Bytes.data(), prepared.Bytes.size(), settings_.Seed);
    }

    // Reveal as the programs do: find, decrypt in memory, write the file whole or not at all.
    void Reveal(const std::string& target) {
        const PixelRows rows = Rows();
        const auto found = FindContainer(
            ConstPixelRows{rows.Data, rows.Stride, rows.Width, rows.Height}, settings_);
        ASSERT_TRUE(found.has_value());
        TCipherManager manager;
        const DecodedFile decoded = DecodeContainer(*found, kPassword, settings_, manager);
        WriteFileReplacing(target, decoded.Plain);
    }

    // Takes an outcome from RunUnderFault and asks for both the kind of failure and the path in
    // the message, so that a user can tell which file is meant.
    static void ExpectClearError(const Outcome& outcome, const std::string& what,
                                 const std::string& path) {
        ASSERT_TRUE(outcome.Finished) << "died of signal " << outcome.Signal;
        ASSERT_TRUE(outcome.Threw);
        EXPECT_NE(outcome.Message.find(what), std::string::npos) << outcome.Message;
        EXPECT_NE(outcome.Message.find(path), std::string::npos) << outcome.Message;
    }

    test::TempDir dir_;
    std::string source_;
    std::string restored_;
    ContainerSettings settings_;
    std::vector<std::uint8_t> pixels_;
};

// Runs in this process and not under RunUnderFault, because a child would change only its own copy
// of the pixels and the last check would prove nothing.
TEST_F(HideRevealFaults, HidingAVanishedFileTouchesNoPixel) {
    fs::remove(source_);
    const std::vector<std::uint8_t> picture = pixels_;
    try {
        Hide();
        ADD_FAILURE() << "hid a file that is not there";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find(source_), std::string::npos) << e.what();
    }
    EXPECT_EQ(pixels_, picture);
}

TEST_F(HideRevealFaults, HidingAnUnreadableFileIsAClearError) {
    const FolderSnapshot before = Snapshot(dir_.Path());
    {
        // The scope ends before the second snapshot, which has to read the source again to compare
        // its bytes.
        const PermissionsScope unreadable(source_, fs::perms::none);
        // Dropping the capabilities matters when the tests run as root, who could otherwise read
        // the file in spite of its mode.
        const Outcome outcome = RunUnderFault(PermissionsEnforced(), [&] { Hide(); });
        ExpectClearError(outcome, "Cannot open file", source_);
    }
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(HideRevealFaults, HidingAFolderIsAClearError) {
    fs::remove(source_);
    fs::create_directory(source_);
    // An empty fault: the child runs with no limit set and its capabilities kept.
    const Outcome outcome = RunUnderFault({}, [&] { Hide(); });
    ExpectClearError(outcome, "Cannot open file", source_);
}

TEST_F(HideRevealFaults, RevealingOntoAFullDiskKeepsTheOlderFile) {
    // Done here in the parent, so that each child forked later inherits a picture that already
    // holds the container.
    Hide();
    const FolderSnapshot before = Snapshot(dir_.Path());
    // All three are below the 5000 bytes to be restored, so each attempt runs out of room: at
    // once, past the older file's 700 bytes, and at 4096.
    for (const std::uint64_t room : {0, 1000, 4096}) {
        SCOPED_TRACE(room);
        const Outcome outcome = RunUnderFault(FullDisk(room), [&] { Reveal(restored_); });
        ExpectClearError(outcome, "Cannot write file", restored_);
        EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
    }
}

TEST_F(HideRevealFaults, RevealingIntoAReadOnlyFolderKeepsTheOlderFile) {
    Hide();
    const FolderSnapshot before = Snapshot(dir_.Path());
    {
        // Without the write bit no entry can be added, renamed or removed in the folder, while the
        // files in it can still be reached.
        const PermissionsScope readOnly(dir_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
        const Outcome outcome = RunUnderFault(PermissionsEnforced(), [&] { Reveal(restored_); });
        ExpectClearError(outcome, "Cannot create file", restored_);
    }
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(HideRevealFaults, RevealingIntoAVanishedFolderIsAClearError) {
    Hide();
    const std::string gone = (dir_ / "gone" / "restored.txt").string();
    const FolderSnapshot before = Snapshot(dir_.Path());
    const Outcome outcome = RunUnderFault({}, [&] { Reveal(gone); });
    ExpectClearError(outcome, "Cannot create file", gone);
    // Also shows that the failed attempt did not create the missing folder.
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

// The counterpart to the full disk test: the same kind of limit, but at 1048576 bytes well above
// the 5000 needed, so the failures there come from the lack of room.
TEST_F(HideRevealFaults, WithRoomTheRevealedFileReplacesTheOlderOne) {
    Hide();
    const Outcome outcome = RunUnderFault(FullDisk(1 << 20), [&] { Reveal(restored_); });
    ASSERT_TRUE(outcome.Finished && !outcome.Threw) << outcome.Message;
    EXPECT_EQ(test::ReadFileBytes(restored_), test::ReadFileBytes(source_));
}

}  // namespace
}  // namespace lumvault::faults
