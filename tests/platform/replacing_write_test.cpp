// SPDX-License-Identifier: GPL-2.0-or-later
// WriteFileReplacing: whole or nothing, under every name that fits, keeping what the user set,
// and leaving nothing behind when the program is interrupted.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/safe_file.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;

const char* KindName(PendingFile kind) {
    return kind == PendingFile::Unnamed ? "unnamed" : "named";
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

// The pending name once added 22 bytes to the target's, so targets of 234..255 bytes failed.
TEST(WriteFileReplacing, EveryNameThatFitsCanBeWritten) {
    for (const PendingFile kind : {PendingFile::Unnamed, PendingFile::Named}) {
        for (const std::size_t length : {1, 233, 234, 250, 255}) {
            for (const bool replacing : {false, true}) {
                SCOPED_TRACE(std::string(KindName(kind)) + " length " + std::to_string(length) +
                             (replacing ? " replacing" : " new"));
                test::TempDir dir;
                // Two-byte characters at the end: a cut must not split one.
                std::string name(length, 'n');
                if (length > 4) name.replace(length - 4, 4, "\xc3\xa9\xc3\xa9");
                const fs::path target = dir / name;
                if (replacing) test::WriteFileBytes(target, {1, 2, 3});
                const auto bytes = test::SeededBytes(5000, 31);
                ASSERT_NO_THROW(WriteFileReplacing(target.string(), bytes, kind));
                EXPECT_EQ(test::ReadFileBytes(target), bytes);
                EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{name});
            }
        }
    }
}

// New files may hold restored secrets; a replaced file keeps the permissions its owner gave it;
// a symbolic link stays and the file it leads to is written (created, when it dangles).
TEST(WriteFileReplacing, PermissionsAndLinks) {
    struct Case {
        const char* what;
        int existingMode;  // -1: nothing there; -2: a link to a 0644 file; -3: a dangling link
        mode_t expected;
    };
    const Case cases[] = {
        {"new file", -1, 0600},
        {"replaced 0644 file", 0644, 0644},
        {"replaced 0640 file", 0640, 0640},
        {"replaced 0604 file", 0604, 0604},
        {"replaced 0700 file", 0700, 0700},
        {"link to a 0644 file", -2, 0644},
        {"dangling link", -3, 0600},
    };
    const mode_t oldMask = ::umask(022);
    for (const PendingFile kind : {PendingFile::Unnamed, PendingFile::Named}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(KindName(kind)) + " " + c.what);
            test::TempDir dir;
            const fs::path target = dir / "out.bin";
            const fs::path linked = dir / "linked.bin";
            const std::vector<std::uint8_t> old{9, 9, 9};
            if (c.existingMode >= 0) {
                test::WriteFileBytes(target, old);
                ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.existingMode)), 0);
            } else if (c.existingMode == -2) {
                test::WriteFileBytes(linked, old);
                ASSERT_EQ(::chmod(linked.c_str(), 0644), 0);
                fs::create_symlink("linked.bin", target);
            } else if (c.existingMode == -3) {
                fs::create_symlink("absent.bin", target);
            }
            const auto bytes = test::SeededBytes(3000, 32);
            WriteFileReplacing(target.string(), bytes, kind);
            const fs::path written = c.existingMode == -2   ? linked
                                     : c.existingMode == -3 ? dir / "absent.bin"
                                                            : target;
            if (c.existingMode <= -2) {
                EXPECT_TRUE(fs::is_symlink(target));
            }
            const mode_t mode = ModeOf(written);
            EXPECT_TRUE(S_ISREG(mode)) << std::oct << mode;
            EXPECT_EQ(mode & 07777, c.expected) << std::oct << mode;
            EXPECT_EQ(test::ReadFileBytes(target), bytes);
        }
    }
    ::umask(oldMask);
}

// A child writes a large file; the moment a name appears in the folder it gets the signal.
// Whatever the moment, the folder then holds nothing but the target, and the target is either
// as it was or complete. Unnamed, the first name that ever appears is the complete target's.
TEST(WriteFileReplacing, AnInterruptLeavesNoPartialFile) {
    const auto bytes = test::SeededBytes(std::size_t{16} << 20, 33);
    const std::vector<std::uint8_t> old{7, 7, 7};
    for (const PendingFile kind : {PendingFile::Unnamed, PendingFile::Named}) {
        for (const bool replacing : {false, true}) {
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
                SCOPED_TRACE(std::string(KindName(kind)) + (replacing ? " replacing" : " new") +
                             " signal " + std::to_string(signal));
                test::TempDir dir;
                const fs::path target = dir / "secret.bin";
                if (replacing) test::WriteFileBytes(target, old);

                const int watch = ::inotify_init1(IN_CLOEXEC);
                ASSERT_GE(watch, 0);
                ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_CREATE | IN_MOVED_TO),
                          0);
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    // SIGQUIT's default would dump the child's memory beside the test.
                    const rlimit noCore{0, 0};
                    ::setrlimit(RLIMIT_CORE, &noCore);
                    try {
                        WriteFileReplacing(target.string(), bytes, kind);
                    } catch (...) {
                        ::_exit(3);
                    }
                    ::_exit(0);
                }
                alignas(inotify_event) char events[4096];
                const ssize_t got = ::read(watch, events, sizeof events);
                ::kill(child, signal);
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ::close(watch);
                ASSERT_GT(got, 0);
                const auto* first = reinterpret_cast<const inotify_event*>(events);
                const std::string firstName = first->len ? first->name : "";

                EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == signal) ||
                            (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                    << "status " << status;
                const auto entries = Entries(dir.Path());
                if (replacing) {
                    EXPECT_EQ(entries, std::vector<std::string>{"secret.bin"});
                } else {
                    EXPECT_LE(entries.size(), 1u);
                    if (!entries.empty()) {
                        EXPECT_EQ(entries[0], "secret.bin");
                    }
                }
                if (fs::exists(target)) {
                    const auto now = test::ReadFileBytes(target);
                    EXPECT_TRUE(now == bytes || now == old) << "size " << now.size();
                }
                if (kind == PendingFile::Unnamed && !replacing) {
                    EXPECT_EQ(firstName, "secret.bin");
                }
            }
        }
    }
}

// Run as nohup runs a program: an ignored hang-up stays ignored while a file is written.
TEST(WriteFileReplacing, AnIgnoredHangUpStaysIgnored) {
    test::TempDir dir;
    struct sigaction ignore {
    }, previous{}, during{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &previous);
    WriteFileReplacing((dir / "a.bin").string(), std::vector<std::uint8_t>{1}, PendingFile::Named);
    ::sigaction(SIGHUP, &previous, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace lumvault

namespace lumvault {
namespace {

// Two commands writing one new output: the one that finishes second finds the name taken. Kept,
// it fails and leaves the first one's file; only a write told to replace takes the name.
TEST(WriteFileReplacing, AKeptNameThatAppearedMeanwhileIsNotReplaced) {
    for (const PendingFile kind : {PendingFile::Unnamed, PendingFile::Named}) {
        SCOPED_TRACE(KindName(kind));
        test::TempDir dir;
        const fs::path target = dir / "out.bin";
        const std::vector<std::uint8_t> first{1, 2, 3};
        WriteFileReplacing(target.string(), first, kind, Existing::Keep);
        EXPECT_EQ(test::ReadFileBytes(target), first);
        const auto second = test::SeededBytes(100, 34);
        EXPECT_THROW(WriteFileReplacing(target.string(), second, kind, Existing::Keep), EFileError);
        EXPECT_EQ(test::ReadFileBytes(target), first);
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"});
        WriteFileReplacing(target.string(), second, kind, Existing::Replace);
        EXPECT_EQ(test::ReadFileBytes(target), second);
    }
}

TEST(MoveIntoPlace, TakesAFreeNameAndKeepsATakenOneUnlessTold) {
    test::TempDir dir;
    const std::string target = (dir / "picture.png").string();
    const std::string pending = PendingNameBeside(target);
    EXPECT_EQ(fs::path(pending).parent_path(), dir.Path());
    EXPECT_EQ(fs::path(pending).extension(), ".png");
    EXPECT_EQ(fs::path(pending).filename().string().front(), '.');

    test::WriteFileBytes(pending, {1});
    MoveIntoPlace(pending, target, Existing::Keep);
    EXPECT_EQ(test::ReadFileBytes(target), std::vector<std::uint8_t>{1});
    EXPECT_FALSE(fs::exists(pending));

    test::WriteFileBytes(pending, {2});
    EXPECT_THROW(MoveIntoPlace(pending, target, Existing::Keep), EFileError);
    EXPECT_EQ(test::ReadFileBytes(target), std::vector<std::uint8_t>{1});
    MoveIntoPlace(pending, target, Existing::Replace);
    EXPECT_EQ(test::ReadFileBytes(target), std::vector<std::uint8_t>{2});
}

}  // namespace
}  // namespace lumvault
