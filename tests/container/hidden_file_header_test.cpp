// SPDX-License-Identifier: GPL-2.0-or-later
// The 24-byte header: its byte layout and the tests that decide whether a picture holds one.
#include "container/hidden_file_header.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::FromHex;
using test::ToHex;

// Builds headers into bytes, checks the bytes against fixed hex, and reads them back with and
// without damage. Most reading tests pass a header through Stream, which adds the bytes that would
// follow it, and then ask ReadHeader for an optional that is empty when the header is refused. The
// multi-byte fields are little-endian: this magic is 0x0D0C0D0A, so the stream starts 0A 0D 0C 0D.
// The fields start at offsets 0 (magic), 4 (name), 17 (check) and 20 (size).
constexpr std::int32_t kDefaultMagic = 218893578;

// The filler stands for the carried bytes. Its length is given apart from the header's HiddenSize,
// so a test can make the two disagree.
std::vector<std::uint8_t> Stream(const HiddenFileHeader& header, std::size_t following) {
    const auto bytes = BuildHeaderBytes(header);
    std::vector<std::uint8_t> stream(bytes.begin(), bytes.end());
    stream.resize(stream.size() + following, 0x77);
    return stream;
}

TEST(HiddenFileHeader, LayoutWithTheDefaultMagic) {
    const HiddenFileHeader header{kDefaultMagic, "NOTES.TXT", 0x123456, 1000};
    const auto bytes = BuildHeaderBytes(header);
    EXPECT_EQ(ToHex(bytes.data(), bytes.size()),
              "0A0D0C0D"                    // magic
              "4E4F5445532E54585400000000"  // short name, zero-ended, zero-filled
              "563412"                      // check
              "E8030000");                  // size
}

TEST(HiddenFileHeader, NameFieldEdges) {
    // Twelve characters still leave room for the ending zero; thirteen leave the field zero.
    auto twelve = BuildHeaderBytes({1, "ABCDEFGH.TXT", 0, 0});
    EXPECT_EQ(ToHex(twelve.data() + 4, 13), "41424344454647482E54585400");
    auto thirteen = BuildHeaderBytes({1, "ABCDEFGHI.TXT", 0, 0});
    EXPECT_EQ(ToHex(thirteen.data() + 4, 13), "00000000000000000000000000");
    auto empty = BuildHeaderBytes({1, "", 0, 0});
    EXPECT_EQ(ToHex(empty.data() + 4, 13), "00000000000000000000000000");
}

TEST(HiddenFileHeader, CheckKeepsOnlyItsLowTwentyFourBits) {
    // The check has three bytes in the layout, so the top FF is dropped and EF CD AB remains. The
    // size follows at once at offset 20; a fourth check byte would shift it.
    const auto bytes = BuildHeaderBytes({1, "A", 0xFFABCDEF, 0x01020304});
    EXPECT_EQ(ToHex(bytes.data() + 17, 7), "EFCDAB04030201");
}

TEST(HiddenFileHeader, ReadsBackWhatWasBuilt) {
    const HiddenFileHeader header{kDefaultMagic, "REPORT~1.DOC", 0xABCDEF, 5};
    const auto read = ReadHeader(Stream(header, 5), kDefaultMagic);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->HeaderMagic, kDefaultMagic);
    EXPECT_EQ(read->ShortName, "REPORT~1.DOC");
    EXPECT_EQ(read->Check, 0xABCDEFu);
    EXPECT_EQ(read->HiddenSize, 5u);
}

TEST(HiddenFileHeader, NegativeMagicIsComparedBitForBit) {
    for (const std::int32_t magic : {-1, -2, std::numeric_limits<std::int32_t>::min()}) {
        const auto stream = Stream({magic, "X", 0, 0}, 0);
        ASSERT_TRUE(ReadHeader(stream, magic).has_value()) << magic;
        EXPECT_EQ(ReadHeader(stream, magic)->HeaderMagic, magic);
    }
    EXPECT_EQ(ToHex(Stream({-2, "", 0, 0}, 0).data(), 4), "FEFFFFFF");
    EXPECT_FALSE(ReadHeader(Stream({-2, "", 0, 0}, 0), 2).has_value());
}

TEST(HiddenFileHeader, RefusesAForeignMagicEvenOneBitOff) {
    const auto stream = Stream({kDefaultMagic, "A.B", 0, 0}, 0);
    EXPECT_TRUE(ReadHeader(stream, kDefaultMagic).has_value());
    for (int bit = 0; bit < 32; ++bit) {
        // The flip is done on unsigned values because bit 31 is the sign bit of the magic.
        const auto other =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(kDefaultMagic) ^ (1u << bit));
        EXPECT_FALSE(ReadHeader(stream, other).has_value()) << "bit " << bit;
    }
}

TEST(HiddenFileHeader, RefusesFewerThanTwentyFourBytes) {
    // With a hidden size of 0 the 24 header bytes are the whole stream, so removing one byte tests
    // the length limit alone.
    auto stream = Stream({kDefaultMagic, "", 0, 0}, 0);
    EXPECT_TRUE(ReadHeader(stream, kDefaultMagic).has_value());
    stream.pop_back();
    EXPECT_FALSE(ReadHeader(stream, kDefaultMagic).has_value());
    EXPECT_FALSE(ReadHeader({}, kDefaultMagic).has_value());
    EXPECT_FALSE(ReadHeader(FromHex("0A0D0C0D"), kDefaultMagic).has_value());
}

TEST(HiddenFileHeader, RefusesAHiddenSizePastTheEnd) {
    // Ten bytes follow the header, so 10 is the largest size accepted. For 0xFFFFFFFF, adding 24
    // in 32 bits would wrap to 23 and seem to fit in the 34 bytes present.
    EXPECT_TRUE(ReadHeader(Stream({kDefaultMagic, "", 0, 10}, 10), kDefaultMagic).has_value());
    EXPECT_FALSE(ReadHeader(Stream({kDefaultMagic, "", 0, 11}, 10), kDefaultMagic).has_value());
    EXPECT_FALSE(
        ReadHeader(Stream({kDefaultMagic, "", 0, 0xFFFFFFFF}, 10), kDefaultMagic).has_value());
}

TEST(HiddenFileHeader, StoredNameStopsAtTheFirstZeroOrAfterThirteenBytes) {
    auto stream = Stream({kDefaultMagic, "", 0, 0}, 0);
    EXPECT_EQ(ReadHeader(stream, kDefaultMagic)->ShortName, "");
    // A foreign writer that fills all thirteen bytes: the name ends at the field's end.
    for (int i = 0; i < 13; ++i) stream[4 + i] = static_cast<std::uint8_t>('A' + i);
    EXPECT_EQ(ReadHeader(stream, kDefaultMagic)->ShortName, "ABCDEFGHIJKLM");
    // Offset 7 is the fourth name byte. The letters after it stay in the field and must not come
    // back in the name.
    stream[7] = 0;
    EXPECT_EQ(ReadHeader(stream, kDefaultMagic)->ShortName, "ABC");
}

}  // namespace
}  // namespace lumvault
