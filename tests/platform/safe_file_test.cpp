// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-file reads: straight into a framed buffer for regular files, to the end for pipes.
#include "platform/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "platform/file_error.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

TEST(ReadWholeFile, FramesTheBytesWithoutCopying) {
    test::TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70000}}) {
        SCOPED_TRACE(size);
        const auto bytes = test::SeededBytes(size, 21);
        test::WriteFileBytes(dir / "f.bin", bytes);
        EXPECT_EQ(ReadWholeFile((dir / "f.bin").string()), bytes);

        const auto framed = ReadWholeFile((dir / "f.bin").string(), 24, 4096);
        ASSERT_EQ(framed.size(), 24 + size);
        EXPECT_TRUE(
            std::all_of(framed.begin(), framed.begin() + 24, [](auto b) { return b == 0; }));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), framed.begin() + 24));
        EXPECT_GE(framed.capacity(), 24 + size + 4096);
    }
}

// A FIFO states no size: everything written into it arrives, in pieces larger than the probe.
TEST(ReadWholeFile, ReadsAPipeToItsEnd) {
    test::TempDir dir;
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto bytes = test::SeededBytes(200000, 22);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    });
    const auto read = ReadWholeFile(fifo, 3);
    writer.join();
    ASSERT_EQ(read.size(), 3 + bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), read.begin() + 3));
}

// A limit holds for a regular file (from its size, before reading) and for a pipe, whose size
// says nothing (after at most one probe more than the limit).
TEST(ReadWholeFile, AFileOverTheLimitIsRefused) {
    test::TempDir dir;
    const std::string path = (dir / "f.bin").string();
    test::WriteFileBytes(path, test::SeededBytes(100, 23));
    EXPECT_EQ(ReadWholeFile(path, 0, 0, 100).size(), 100u);
    EXPECT_THROW(ReadWholeFile(path, 24, 0, 99), FileTooLarge);

    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        const std::vector<char> chunk(100000, 'z');
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    });
    EXPECT_THROW(ReadWholeFile(fifo, 0, 0, 65536), FileTooLarge);
    writer.join();
}

TEST(ReadWholeFile, AMissingFileNamesTheFile) {
    test::TempDir dir;
    try {
        ReadWholeFile((dir / "absent.bin").string());
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.bin"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace lumvault
