// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file under faults: a full disk, a read-only folder, an unreadable file, a folder
// in the file's place and a vanished folder. Each ends with an error naming the file, and the
// file the user had is left as it was, with no temporary file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "fault_injection.h"
#include "settings/cfg.h"
#include "tests/support/hex.h"

namespace lumvault::faults {
namespace {

namespace fs = std::filesystem;

// The three lines take 11 + 17 + 25 = 53 bytes, so the old text would fit in the 100 bytes allowed
// below.
const std::string kOldText = "algo=Gost\r\nmagic=218893578\r\nseed=289644378169868549\r\n";

class SettingsFaults : public ::testing::Test {
  protected:
    SettingsFaults() : path_((dir_ / "lumvault.seed").string()) {
        test::WriteFileBytes(path_, std::vector<std::uint8_t>(kOldText.begin(), kOldText.end()));
    }

    // A batch that changes every key and writes far more than the old file held.
    static void ChangeAndCommit(const std::string& path) {
        // The constructor, the puts and Commit all run inside the fault, so an exception from any
        // of them becomes the outcome the test inspects.
        TCFG cfg(path);
        cfg.PutStr("algo", std::string(5000, 'R'));
        cfg.PutInt("magic", 42);
        cfg.Commit();
    }

    // Looks for path_ alone, so a test that uses another path has to check the message itself.
    void ExpectClearError(const Outcome& outcome, const std::string& what) const {
        ASSERT_TRUE(outcome.Finished) << "died of signal " << outcome.Signal;
        ASSERT_TRUE(outcome.Threw);
        EXPECT_NE(outcome.Message.find(what), std::string::npos) << outcome.Message;
        EXPECT_NE(outcome.Message.find(path_), std::string::npos) << outcome.Message;
    }

    test::TempDir dir_;
    std::string path_;
};

TEST_F(SettingsFaults, CommitOnAFullDiskKeepsTheOldFile) {
    const FolderSnapshot before = Snapshot(dir_.Path());
    // With 100 bytes of room the write can begin but not end, as the algo value alone takes 5000.
    const Outcome outcome = RunUnderFault(FullDisk(100), [&] { ChangeAndCommit(path_); });
    ExpectClearError(outcome, "Cannot write file");
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(SettingsFaults, CommitWithNoRoomAtAllKeepsTheOldFile) {
    const FolderSnapshot before = Snapshot(dir_.Path());
    const Outcome outcome = RunUnderFault(FullDisk(0), [&] { ChangeAndCommit(path_); });
    ExpectClearError(outcome, "Cannot write file");
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(SettingsFaults, CommitInAReadOnlyFolderKeepsTheOldFile) {
    const FolderSnapshot before = Snapshot(dir_.Path());
    // This scope lasts to the end of the test, so the second snapshot reads a folder still without
    // write permission; read and execute are enough for that. Being a local, it ends before the
    // fixture's dir_ does.
    const PermissionsScope readOnly(dir_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome outcome = RunUnderFault(PermissionsEnforced(), [&] { ChangeAndCommit(path_); });
    ExpectClearError(outcome, "Cannot create file");
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(SettingsFaults, AMissingFileInAReadOnlyFolderCannotBeCreated) {
    // The file has to go before the folder turns read-only, since removing an entry needs write
    // permission on the folder.
    fs::remove(path_);
    const PermissionsScope readOnly(dir_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Constructing TCFG is enough: with no file present it already tries to create one, without
    // any Commit.
    const Outcome outcome = RunUnderFault(PermissionsEnforced(), [&] { TCFG cfg(path_); });
    ExpectClearError(outcome, "Cannot create file");
    EXPECT_TRUE(fs::is_empty(dir_.Path()));
}

TEST_F(SettingsFaults, AnUnreadableFileIsAnErrorAndStaysAsItWas) {
    const FolderSnapshot before = Snapshot(dir_.Path());
    {
        // Only the file loses its permissions. The folder still takes new entries, so a rename
        // over the file would be allowed; the error has to come from opening it.
        const PermissionsScope unreadable(path_, fs::perms::none);
        const Outcome outcome =
            RunUnderFault(PermissionsEnforced(), [&] { ChangeAndCommit(path_); });
        ExpectClearError(outcome, "Cannot open file");
    }
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(SettingsFaults, AFolderInTheFilesPlaceIsAnErrorAndStays) {
    fs::remove(path_);
    fs::create_directory(path_);
    // The file inside gives the snapshot something to miss if the folder were replaced or emptied.
    test::WriteFileBytes(fs::path(path_) / "inside.txt", {1, 2, 3});
    const FolderSnapshot before = Snapshot(dir_.Path());
    const Outcome outcome = RunUnderFault({}, [&] { ChangeAndCommit(path_); });
    // Asking only for the word "file" leaves open which step fails; path_ must still appear.
    ExpectClearError(outcome, "file");
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(SettingsFaults, AVanishedFolderIsAnError) {
    const std::string gone = (dir_ / "gone" / "lumvault.seed").string();
    const Outcome outcome = RunUnderFault({}, [&] { ChangeAndCommit(gone); });
    ASSERT_TRUE(outcome.Threw);
    EXPECT_NE(outcome.Message.find(gone), std::string::npos) << outcome.Message;
    // The missing parent must not be created on the way to the error.
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

}  // namespace
}  // namespace lumvault::faults
