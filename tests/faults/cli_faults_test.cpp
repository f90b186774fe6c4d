// SPDX-License-Identifier: GPL-2.0-or-later
// The command-line program end to end under faults and with secrets: hide and reveal onto a
// full disk, into a read-only folder, and with a file or folder removed while the command runs
// (it waits on a FIFO given as its password file meanwhile); and no password in its output, in
// the names of the files it creates, or in a core dump.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fault_injection.h"
#include "picture/picture_saver.h"
#include "tests/support/hex.h"

#ifdef LUMVAULT_CLI_PATH

namespace lumvault::faults {
namespace {

namespace fs = std::filesystem;

// Runs the command-line program as a child process in a temporary folder and judges it from
// outside: by exit status, by its output, and by comparing the folder with a snapshot taken before
// the run. The fixture supplies a cover picture, a file to hide and a password file; Hide and
// Reveal build the arguments and Cli starts the program, with a fault where the test wants one. To
// change something in mid-run, a test gives a FIFO as the password file and acts while the program
// waits for it. The later tests look for leaked secrets, at the core dump limit and at the
// settings folder.
constexpr const char* kPassword = "Pw-7Qx!mellow-Yak";

class CliFaults : public ::testing::Test {
  protected:
    CliFaults() {
        QImage cover(200, 150, QImage::Format_RGB888);
        // A row takes 200 * 3 = 600 bytes, already a multiple of four, so the image has no row
        // padding and the noise fills 90,000 bytes.
        const auto noise = test::SeededBytes(static_cast<std::size_t>(cover.sizeInBytes()), 9);
        std::copy(noise.begin(), noise.end(), cover.bits());
        SaveBitmapAsBmp(cover, QString::fromStdString(Path("cover.bmp")));
        test::WriteFileBytes(Path("notes.txt"), test::SeededBytes(5000, 10));
        test::WriteFileBytes(Path("pw.txt"), Bytes(std::string(kPassword) + "\n"));
    }

    // The name may hold a subfolder, as in "out/hidden.bmp". The result is also the text that
    // ExpectFailure looks for in the message, so the program must be given the same string.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::vector<std::uint8_t> Bytes(const std::string& text) {
        return {text.begin(), text.end()};
    }

    ProgramRun Cli(const std::vector<std::string>& arguments, const ProgramOptions& options = {}) {
        return RunProgram(LUMVAULT_CLI_PATH, arguments, options);
    }
    std::vector<std::string> Hide(const std::string& out, const std::string& passwordFile) const {
        // --force: the faults are about replacing an older output.
        return {"hide",  "--cover", Path("cover.bmp"), "--file",     Path("notes.txt"),
                "--out", out,       "--password-file", passwordFile, "--force"};
    }
    std::vector<std::string> Reveal(const std::string& out, const std::string& passwordFile) const {
        return {"reveal", "--image",         Path("hidden.bmp"), "--out",
                out,      "--password-file", passwordFile,       "--force"};
    }
    // Makes hidden.bmp with a run free of faults. Call it before taking the snapshot, or the new
    // picture shows up as a difference.
    void HideForReveal() {
        const ProgramRun run = Cli(Hide(Path("hidden.bmp"), Path("pw.txt")));
        ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    }
    std::string MakeFifo(const std::string& name) const {
        const std::string path = Path(name);
        // ADD_FAILURE and not an ASSERT, because the ASSERT macros return without a value and this
        // function returns a string.
        if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
        return path;
    }

    // A failure ends with exit status 2 and a last line on standard error that names the file.
    static void ExpectFailure(const ProgramRun& run, const std::string& what,
                              const std::string& path) {
        EXPECT_EQ(run.ExitStatus, 2) << run.Errors;
        std::string last = run.Errors;
        // Without this the search for the last newline would find the one that ends the text, and
        // the last line would come out empty. For "note\nlumvault-cli: x\n" the newline left is at
        // 4, so the line starts at 5; text of a single line is taken from 0.
        if (!last.empty() && last.back() == '\n') last.pop_back();
        last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
        // rfind with position 0 can match at the start alone, so this is a test for the prefix.
        EXPECT_EQ(last.rfind("lumvault-cli: ", 0), 0u) << run.Errors;
        EXPECT_NE(last.find(what), std::string::npos) << run.Errors;
        EXPECT_NE(last.find(path), std::string::npos) << run.Errors;
    }

    test::TempDir dir_;
};

TEST_F(CliFaults, HideOntoAFullDiskKeepsTheOldPicture) {
    test::WriteFileBytes(Path("hidden.bmp"), test::SeededBytes(4000, 11));
    // One snapshot serves the three runs, so each must leave the folder as it was. For the BMP
    // that means the old bytes survive; for the PNG and the TIFF, which have no older file, that
    // no partial output stays behind.
    const FolderSnapshot before = Snapshot(dir_.Path());
    for (const char* name : {"hidden.bmp", "hidden.png", "hidden.tif"}) {
        SCOPED_TRACE(name);
        const ProgramRun run = Cli(Hide(Path(name), Path("pw.txt")), Under(FullDisk(8192)));
        ExpectFailure(run, "Failed to write", Path(name));
        EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
    }
}

TEST_F(CliFaults, HideIntoAReadOnlyFolderKeepsTheOldPicture) {
    fs::create_directory(dir_ / "out");
    test::WriteFileBytes(dir_ / "out" / "hidden.bmp", test::SeededBytes(4000, 11));
    const FolderSnapshot before = Snapshot(dir_.Path());
    {
        // Without write permission a folder can be listed and entered, but no entry can be added,
        // renamed or removed. That also blocks replacing the picture through a temporary file. The
        // block around this object ends before the second snapshot, so both snapshots are taken
        // outside its lifetime.
        const PermissionsScope readOnly(dir_ / "out",
                                        fs::perms::owner_read | fs::perms::owner_exec);
        const ProgramRun run =
            Cli(Hide(Path("out/hidden.bmp"), Path("pw.txt")), Under(PermissionsEnforced()));
        // Refused before any work: the folder cannot take the output.
        ExpectFailure(run, "into folder", Path("out/hidden.bmp"));
    }
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(CliFaults, HideWhileTheFileVanishesWritesNothing) {
    // Made before the snapshot, so that the FIFO counts as part of the old state and not as
    // something the program left.
    const std::string fifo = MakeFifo("pw.fifo");
    FolderSnapshot before = Snapshot(dir_.Path());
    // The program has accepted its arguments and waits for the password when notes.txt goes. The
    // error expected below therefore comes from opening the file after that point.
    const ProgramRun run =
        Cli(Hide(Path("hidden.bmp"), fifo),
            WaitingOnFifo(fifo, kPassword, [&](pid_t) { fs::remove(Path("notes.txt")); }));
    ExpectFailure(run, "Cannot open file", Path("notes.txt"));
    // The test removed this file itself, so it is taken out of the expected state; anything else
    // that differs is the program's doing.
    before.erase("notes.txt");
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(CliFaults, RevealOntoAFullDiskKeepsTheOlderFile) {
    HideForReveal();
    test::WriteFileBytes(Path("restored.txt"), test::SeededBytes(300, 12));
    const FolderSnapshot before = Snapshot(dir_.Path());
    // The hidden file has 5000 bytes, well over the 1000 given to FullDisk, so the write breaks
    // off part way. The older 300 bytes must still be there afterwards.
    const ProgramRun run = Cli(Reveal(Path("restored.txt"), Path("pw.txt")), Under(FullDisk(1000)));
    ExpectFailure(run, "Cannot write file", Path("restored.txt"));
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(CliFaults, RevealIntoAReadOnlyFolderKeepsTheOlderFile) {
    HideForReveal();
    fs::create_directory(dir_ / "out");
    test::WriteFileBytes(dir_ / "out" / "restored.txt", test::SeededBytes(300, 12));
    const FolderSnapshot before = Snapshot(dir_.Path());
    {
        const PermissionsScope readOnly(dir_ / "out",
                                        fs::perms::owner_read | fs::perms::owner_exec);
        // Reveal writes a plain file and not a picture, but has to refuse such a folder with the
        // same message as hide.
        const ProgramRun run =
            Cli(Reveal(Path("out/restored.txt"), Path("pw.txt")), Under(PermissionsEnforced()));
        ExpectFailure(run, "into folder", Path("out/restored.txt"));
    }
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(CliFaults, RevealWhileTheFolderVanishesLeavesNothing) {
    HideForReveal();
    fs::create_directory(dir_ / "out");
    const std::string fifo = MakeFifo("pw.fifo");
    FolderSnapshot before = Snapshot(dir_.Path());
    // The folder is there when the program starts and gone before the password arrives, so a check
    // made at the start alone would miss it.
    const ProgramRun run =
        Cli(Reveal(Path("out/restored.txt"), fifo),
            WaitingOnFifo(fifo, kPassword, [&](pid_t) { fs::remove_all(dir_ / "out"); }));
    // The output is checked again once the file is revealed, before it is written.
    ExpectFailure(run, "into folder", Path("out/restored.txt"));
    // One entry is enough, since "out" was still empty when the snapshot was taken.
    before.erase("out");
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(CliFaults, EncryptWhileTheInputVanishesWritesNothing) {
    const std::string fifo = MakeFifo("pw.fifo");
    FolderSnapshot before = Snapshot(dir_.Path());
    // No older output exists here, so an empty or partial notes.enc would show up in the
    // comparison.
    const ProgramRun run = Cli(
        {"encrypt", "--password-file", fifo, "--in", Path("notes.txt"), "--out", Path("notes.enc")},
        WaitingOnFifo(fifo, kPassword, [&](pid_t) { fs::remove(Path("notes.txt")); }));
    ExpectFailure(run, "Cannot open file", Path("notes.txt"));
    before.erase("notes.txt");
    EXPECT_EQ(Differences(before, Snapshot(dir_.Path())), "");
}

TEST_F(CliFaults, APasswordFromAFifoIsReadWhole) {
    const std::string fifo = MakeFifo("pw.fifo");
    // The newline makes the FIFO deliver the same bytes as pw.txt; the tests that remove files
    // send the password without it.
    const ProgramRun hidden =
        Cli(Hide(Path("hidden.bmp"), fifo), WaitingOnFifo(fifo, std::string(kPassword) + "\n"));
    ASSERT_EQ(hidden.ExitStatus, 0) << hidden.Errors;
    // The password file holds the same password: a FIFO must not have given an empty one.
    const ProgramRun revealed = Cli(Reveal(Path("restored.txt"), Path("pw.txt")));
    ASSERT_EQ(revealed.ExitStatus, 0) << revealed.Errors;
    EXPECT_NE(revealed.Output.find("verified"), std::string::npos) << revealed.Output;
    EXPECT_EQ(test::ReadFileBytes(Path("restored.txt")), test::ReadFileBytes(Path("notes.txt")));
}

// The names of everything created in a folder while watched.
class CreatedNames final {
  public:
    // Create the object before the program starts, as inotify reports nothing from before the
    // watch. IN_NONBLOCK lets Names stop at an empty queue instead of waiting. The move events add
    // names that a file gets or gives up by renaming. A watch does not reach into subfolders, so
    // each folder needs its own object.
    explicit CreatedNames(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~CreatedNames() { ::close(fd_); }
    // Empties the queue, so a second call returns just what came since. A name can appear more
    // than once, for instance when a file is created and then renamed.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        // The events are read in place through a pointer to inotify_event, so the buffer needs
        // that type's alignment.
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            // An empty queue makes the non-blocking read return -1, which is the normal way out of
            // the loop.
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // The length is 0 when an event carries no name. Otherwise the name is padded with
                // null bytes, and the string ends at the first of them.
                if (event->len > 0) names.emplace_back(event->name);
                // Events vary in size: the header is followed by len bytes, padding included. With
                // a 16-byte header and a len of 16 the next event starts 32 bytes on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

  private:
    int fd_;
};

TEST_F(CliFaults, ThePasswordReachesNoOutputAndNoFileName) {
    // Made before both watches: the second one needs the folder to exist, and the first then does
    // not report it as a new name.
    fs::create_directory(dir_ / "tmp");
    CreatedNames created(dir_.Path());
    CreatedNames temporary(dir_ / "tmp");
    ProgramOptions options;
    // Brings temporary files that follow TMPDIR into a watched folder, so their names are checked
    // as well.
    options.Environment = {"TMPDIR=" + Path("tmp")};
    // The classic container, whose cipher can be given wrongly below.
    std::vector<std::string> hide = Hide(Path("hidden.png"), Path("pw.txt"));
    hide.insert(hide.end(), {"--format", "classic"});
    const ProgramRun hidden = Cli(hide, options);
    ASSERT_EQ(hidden.ExitStatus, 0) << hidden.Errors;
    const ProgramRun revealed = Cli({"reveal", "--image", Path("hidden.png"), "--out",
                                     Path("restored.txt"), "--password-file", Path("pw.txt")},
                                    options);
    ASSERT_EQ(revealed.ExitStatus, 0) << revealed.Errors;
    // The right password under another cipher: refused, and the refusal must not quote it.
    const ProgramRun wrong =
        Cli({"reveal", "--image", Path("hidden.png"), "--out", Path("other.txt"), "--password-file",
             Path("pw.txt"), "--cipher", "Rijndael", "--no-search"},
            options);
    EXPECT_EQ(wrong.ExitStatus, 2) << wrong.Errors;

    // Read after the third run, so the names from the refused reveal are among them.
    std::vector<std::string> names = created.Names();
    const std::vector<std::string> inTemporary = temporary.Names();
    names.insert(names.end(), inTemporary.begin(), inTemporary.end());
    // The watch works: it saw the outputs (temporary files, where the file system needs named
    // ones, are checked with them).
    for (const char* output : {"hidden.png", "restored.txt"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), output), names.end()) << output;
    }
    const std::string password = kPassword;
    const std::string hex =
        test::ToHex(reinterpret_cast<const std::uint8_t*>(kPassword), password.size());
    for (const std::string& name : names) {
        // Looks for pieces of four characters, so that a partial leak is found too. The password
        // has 17 characters, which gives 14 pieces, from "Pw-7" to "-Yak".
        for (std::size_t at = 0; at + 4 <= password.size(); ++at) {
            EXPECT_EQ(name.find(password.substr(at, 4)), std::string::npos) << name;
        }
        // Eight hex digits stand for the first four password bytes, 50772D37 for "Pw-7".
        EXPECT_EQ(name.find(hex.substr(0, 8)), std::string::npos) << name;
    }
    for (const ProgramRun* run : {&hidden, &revealed, &wrong}) {
        for (std::size_t at = 0; at + 4 <= password.size(); ++at) {
            EXPECT_EQ(run->Output.find(password.substr(at, 4)), std::string::npos) << run->Output;
            EXPECT_EQ(run->Errors.find(password.substr(at, 4)), std::string::npos) << run->Errors;
        }
    }
}

TEST_F(CliFaults, ARefusedKeyIsNotRepeated) {
    // 32 hex digits followed by two letters that are not hex. The first command is refused for the
    // key as a whole; the second cuts the letters off, which leaves the one-byte --iv to be
    // refused.
    const std::string key = "00112233445566778899aabbccddeeffXY";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"encrypt", "--key", key, "--in", Path("notes.txt")},
          std::vector<std::string>{"encrypt", "--key", key.substr(0, 32), "--iv", "00", "--in",
                                   Path("notes.txt")}}) {
        const ProgramRun run = Cli(arguments);
        // Refused arguments end with status 1, unlike the failures during the work, which end with
        // 2.
        EXPECT_EQ(run.ExitStatus, 1) << run.Errors;
        // Covers the hex digits and leaves out the trailing XY: 27 pieces of six, starting at 0 to
        // 26.
        for (std::size_t at = 0; at + 6 <= 32; ++at) {
            EXPECT_EQ(run.Errors.find(key.substr(at, 6)), std::string::npos) << run.Errors;
        }
    }
}

TEST_F(CliFaults, TheProgramRunsWithoutCoreDumps) {
    const std::string fifo = MakeFifo("pw.fifo");
    std::string limits;
    const ProgramRun run =
        Cli(Hide(Path("hidden.bmp"), fifo), WaitingOnFifo(fifo, kPassword, [&](pid_t pid) {
                // This file exists only while the process does, so it is read while the program
                // waits on the FIFO. It also shows that the limit is in force before the password
                // has been handed over.
                std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
                std::string line;
                while (std::getline(in, line)) {
                    if (line.rfind("Max core file size", 0) == 0) limits = line;
                }
            }));
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    // Still empty if the file could not be read or had no such line; the checks below would then
    // say nothing about the program.
    ASSERT_FALSE(limits.empty());
    // "Max core file size  0  0  bytes": both the soft and the hard limit are 0.
    std::istringstream fields(limits.substr(std::string("Max core file size").size()));
    // Read as text, because a limit can also be the word "unlimited".
    std::string soft;
    std::string hard;
    fields >> soft >> hard;
    EXPECT_EQ(soft, "0") << limits;
    EXPECT_EQ(hard, "0") << limits;
}

// A command that only reads the settings makes no folder for them in the configuration folder.
TEST_F(CliFaults, ReadingTheSettingsMakesNoConfigurationFolder) {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    fs::copy_file(LUMVAULT_CLI_PATH, bin / "lumvault-cli");
    const fs::path config = dir_ / "home" / ".config";
    fs::create_directories(config);
    ProgramOptions options = Under(PermissionsEnforced());
    // Both variables lead into the temporary folder, so the run neither reads nor changes the
    // settings of the user who runs the tests.
    options.Environment = {"HOME=" + (dir_ / "home").string(),
                           "XDG_CONFIG_HOME=" + config.string()};
    // The copy above has to be finished first, since nothing can be added to the folder from here
    // on.
    const PermissionsScope fixed(bin, fs::perms::owner_read | fs::perms::owner_exec);
    const ProgramRun run =
        RunProgram((bin / "lumvault-cli").string(),
                   {"hide", "--cover", Path("cover.bmp"), "--file", Path("notes.txt"), "--out",
                    Path("hidden.bmp"), "--password-file", Path("pw.txt")},
                   options);
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
    // The configuration folder stayed writable, so if it is empty, the program did not try to
    // create anything there, rather than being prevented from it.
    EXPECT_TRUE(fs::is_empty(config));
}

// A configuration folder that may not be searched: hide and reveal, which only read the settings,
// use the built-in ones and say so once on standard error. (A copy of the program in a folder it
// cannot write to, so that it looks for its settings in the configuration folder.)
TEST_F(CliFaults, AnUnreadableConfigurationFolderGivesTheBuiltInSettings) {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    fs::copy_file(LUMVAULT_CLI_PATH, bin / "lumvault-cli");
    const fs::path config = dir_ / "home" / ".config";
    fs::create_directories(config / "lumvault");
    // Written while the folder is still open; once its permissions are gone, the test could not
    // place the file either.
    test::WriteFileBytes(config / "lumvault" / "lumvault.seed", Bytes("magic=5\r\n"));
    ProgramOptions options = Under(PermissionsEnforced());
    options.Environment = {"HOME=" + (dir_ / "home").string(),
                           "XDG_CONFIG_HOME=" + config.string()};
    const PermissionsScope fixed(bin, fs::perms::owner_read | fs::perms::owner_exec);
    // Without search permission even a known path inside the folder fails with "Permission
    // denied", the text expected below. Both scope objects are locals, so they end before the
    // fixture's dir_ does.
    const PermissionsScope closed(config, fs::perms::none);
    const std::string program = (bin / "lumvault-cli").string();
    // The order matters: reveal reads the hidden.bmp that hide has just made.
    const std::vector<std::vector<std::string>> commands = {
        {"hide", "--cover", Path("cover.bmp"), "--file", Path("notes.txt"), "--out",
         Path("hidden.bmp"), "--password-file", Path("pw.txt")},
        {"reveal", "--image", Path("hidden.bmp"), "--out", Path("back.txt"), "--password-file",
         Path("pw.txt")},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const ProgramRun run = RunProgram(program, command, options);
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        std::size_t said = 0;
        // Counts the places where the phrase occurs, searching on from one past each hit. Both a
        // missing message and a repeated one fail the test.
        for (std::size_t at = run.Errors.find("built-in settings"); at != std::string::npos;
             at = run.Errors.find("built-in settings", at + 1)) {
            ++said;
        }
        EXPECT_EQ(said, 1u) << run.Errors;
        EXPECT_NE(run.Errors.find("Permission denied"), std::string::npos) << run.Errors;
    }
    // Hide and reveal must have fallen back to the same settings, or the file would not come back
    // unchanged.
    EXPECT_EQ(test::ReadFileBytes(Path("back.txt")), test::ReadFileBytes(Path("notes.txt")));
}

}  // namespace
}  // namespace lumvault::faults

#endif  // LUMVAULT_CLI_PATH
