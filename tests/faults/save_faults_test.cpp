// SPDX-License-Identifier: GPL-2.0-or-later
// Save under faults: a full disk, a read-only folder and a vanished folder, for every kind of
// file Save writes. The picture that was there before stays as it was, and no temporary file
// is left beside it.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>

#include "fault_injection.h"
#include "picture/picture_saver.h"
#include "tests/support/hex.h"

namespace lumvault::faults {
namespace {

namespace fs = std::filesystem;

// The extension in Name picks the writer, and the whole of Name is the file's name in the
// temporary folder.
struct SaveCase {
    const char* Name;
    TiffCompression Compression;
};

// Noise compresses badly, so every format needs far more room than the limits below allow.
QImage NoisePicture() {
    // Rows of 320 pixels take 960 bytes, already a multiple of four, so the buffer is 192000 bytes
    // with no padding and the copy fills pixels only.
    QImage picture(320, 200, QImage::Format_RGB888);
    const auto bytes = test::SeededBytes(static_cast<std::size_t>(picture.sizeInBytes()), 7);
    std::copy(bytes.begin(), bytes.end(), picture.bits());
    return picture;
}

class SaveFaults : public ::testing::TestWithParam<SaveCase> {
  protected:
    SaveFaults() : path_((dir_ / GetParam().Name).string()) {
        test::WriteFileBytes(path_, test::SeededBytes(3000, 1));  // the user's earlier picture
    }

    void Save(const std::string& path) const {
        SavePictureByExtension(NoisePicture(), QString::fromStdString(path),
                               GetParam().Compression);
    }

    void ExpectClearError(const Outcome& outcome, const std::string& what,
                          const std::string& path) const {
        // A failed ASSERT leaves only this helper, so the calling test still goes on to its own
        // later checks.
        ASSERT_TRUE(outcome.Finished) << "died of signal " << outcome.Signal;
        ASSERT_TRUE(outcome.Threw);
        EXPECT_NE(outcome.Message.find(what), std::string::npos) << outcome.Message;
        EXPECT_NE(outcome.Message.find(path), std::string::npos) << outcome.Message;
    }

    // dir_ must stay declared before path_: members are built in declaration order, and path_ is
    // made from dir_.
    test::TempDir dir_;
    std::string path_;
};

TEST_P(SaveFaults, AFullDiskKeepsTheOldPicture) {
    const FolderSnapshot before = Snapshot(dir_.Path());
    // The limits run from no room at all to 65536 bytes, about a third of the raw pixels, so the
    // write is cut off at different points. One snapshot serves all four rounds, since no failed
    // save may change the folder.
    for (const std::uint64_t room : {0, 100, 4096, 65536}) {
        SCOPED_TRACE(room);
        const Outcome outcome = RunUnderFault(FullDisk(room), [&] { Save(path_); });
        ExpectClearError(outcome, "Failed to write", path_);
        // The reason is the system's, not a writer library's shrug.
        EXPECT_EQ(outcome.Message.find("Unknown error"), std::string::npos) << outcome.Message;
        EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
    }
}

TEST_P(SaveFaults, AReadOnlyFolderKeepsTheOldPicture) {
    const FolderSnapshot before = Snapshot(dir_.Path());
    {
        // Without write permission the folder can be listed and entered but takes no new entry, so
        // the save must fail at creating a file, not at writing one. The inner block ends this
        // scope before the second snapshot.
        const PermissionsScope readOnly(dir_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
        const Outcome outcome = RunUnderFault(PermissionsEnforced(), [&] { Save(path_); });
        ExpectClearError(outcome, "Unable to create file", path_);
    }
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_P(SaveFaults, AVanishedFolderIsAClearError) {
    // Nothing creates the folder "gone", and the error has to name this path instead of path_.
    const std::string gone = (dir_ / "gone" / GetParam().Name).string();
    const FolderSnapshot before = Snapshot(dir_.Path());
    const Outcome outcome = RunUnderFault({}, [&] { Save(gone); });
    ExpectClearError(outcome, "Unable to create file", gone);
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_P(SaveFaults, WithRoomTheSaveReplacesThePicture) {
    // 4 << 20 is 4194304 bytes, over twenty times the raw pixels, so a limit is set but leaves
    // ample room.
    const Outcome outcome = RunUnderFault(FullDisk(4 << 20), [&] { Save(path_); });
    ASSERT_TRUE(outcome.Finished && !outcome.Threw) << outcome.Message;
    EXPECT_GT(fs::file_size(path_), 3000u);
    // A default-constructed directory_iterator marks the end, so the distance counts entries: 1
    // means the picture alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, SaveFaults,
                         ::testing::Values(SaveCase{"picture.bmp", TiffCompression::Lzw},
                                           SaveCase{"picture.png", TiffCompression::Lzw},
                                           SaveCase{"lzw.tif", TiffCompression::Lzw},
                                           SaveCase{"deflate.tiff", TiffCompression::Deflate},
                                           SaveCase{"adobe.tif", TiffCompression::AdobeDeflate},
                                           SaveCase{"pixarlog.tif", TiffCompression::PixarLog}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // lzw.tif becomes lzw_tif. The resulting names must also stay
                             // distinct.
                             std::string name = info.param.Name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace lumvault::faults
