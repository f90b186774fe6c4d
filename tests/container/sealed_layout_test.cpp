// SPDX-License-Identifier: GPL-2.0-or-later
// The sealed container's arithmetic: the keyed permutation, where salt and data bits go, the
// first message's layout and how much a picture carries.
#include "container/sealed/sealed_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_info.h"
#include "container/sealed/sealed_permutation.h"
#include "crypto/errors.h"

namespace lumvault {
namespace {

// Tests the sealed container's pure functions against computed or literal expectations; no pixel
// is read or written. The checks build on one another: a permutation that never maps two values to
// one gives distinct positions, the data positions fill what the salt leaves free, and the
// capacity is what those remaining bits hold after the stream's overhead. The later tests cover
// the first message's file information and the two steps a name passes through, one before it is
// stored and one before it is used. KeyOf supplies keys of consecutive byte values, so each run
// sees the same permutations.
SealedKey KeyOf(std::uint8_t first) {
    SealedKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(first + i);
    return key;
}

// Every input of the domain is tried: as many images as inputs, all below the domain and none
// repeated, mean that each value is hit exactly once.
TEST(FeistelPermutation, MapsEveryDomainOntoItself) {
    // Powers of four fill the network exactly; the others need cycle walking.
    for (const std::uint64_t domain : {1ull, 2ull, 3ull, 4ull, 5ull, 16ull, 17ull, 100ull, 1000ull,
                                       4096ull, 4097ull, 65539ull}) {
        SCOPED_TRACE(domain);
        const FeistelPermutation permutation(KeyOf(7), domain);
        std::vector<bool> seen(domain, false);
        for (std::uint64_t x = 0; x < domain; ++x) {
            const std::uint64_t y = permutation(x);
            // Must come before seen[y], because indexing a vector<bool> past its end is undefined;
            // the ASSERT leaves the test first.
            ASSERT_LT(y, domain);
            ASSERT_FALSE(seen[y]) << "two values map to " << y;
            seen[y] = true;
        }
        // A network of two halves covers 4^HalfBits() values. Together with the next check this
        // pins the smallest one that holds the domain: 17 needs three half bits, since 64 >= 17
        // but 16 < 17.
        EXPECT_GE(std::uint64_t{1} << (2 * permutation.HalfBits()), domain);
        // One half bit is the minimum, so it is exempt: for a domain of 1 the comparison would be
        // 1 < 1.
        EXPECT_TRUE(permutation.HalfBits() == 1 ||
                    (std::uint64_t{1} << (2 * permutation.HalfBits() - 2)) < domain);
    }
}

TEST(FeistelPermutation, DependsOnTheKeyAndScattersNeighbours) {
    const std::uint64_t domain = 1000000;
    const FeistelPermutation a(KeyOf(1), domain);
    const FeistelPermutation b(KeyOf(2), domain);
    int same = 0;
    std::uint64_t lowest = domain, highest = 0;
    for (std::uint64_t x = 0; x < 1000; ++x) {
        same += a(x) == b(x);
        lowest = std::min(lowest, a(x));
        highest = std::max(highest, a(x));
    }
    // Two unrelated permutations agree on an input about once in a million, so even one match
    // among 1000 inputs is unlikely. The limit leaves room for chance.
    EXPECT_LT(same, 5);
    // The images of the first thousand values are spread over the whole domain.
    EXPECT_LT(lowest, domain / 100);
    // Unscattered values would fail here: the identity's highest image would be 999, while the
    // limit is 990000.
    EXPECT_GT(highest, domain - domain / 100);
}

TEST(FeistelPermutation, RefusesAnEmptyDomain) {
    EXPECT_THROW(FeistelPermutation(KeyOf(0), 0), std::invalid_argument);
}

// The sizes include both edges: 128 samples hold the salt and nothing else, and 129 leave a single
// data bit.
TEST(SealedSaltPositions, AreDistinctAndSkippedByTheDataPositions) {
    for (const std::uint64_t samples : {128ull, 129ull, 300ull, 4800ull}) {
        SCOPED_TRACE(samples);
        const SealedSaltPositions salt(samples);
        std::set<std::uint64_t> saltSamples;
        for (int j = 0; j < kSealedSaltBits; ++j) {
            ASSERT_LT(salt[j], samples);
            saltSamples.insert(salt[j]);
        }
        // The set drops duplicates, so a full count proves the positions distinct.
        EXPECT_EQ(saltSamples.size(), std::size_t{kSealedSaltBits});
        // NonSaltSample counts through exactly the other samples, in order.
        std::uint64_t rank = 0;
        for (std::uint64_t s = 0; s < samples; ++s) {
            if (saltSamples.count(s)) continue;
            // If the salt took samples 0 and 2, rank 0 would have to give sample 1 and rank 1
            // sample 3.
            ASSERT_EQ(salt.NonSaltSample(rank), s) << "rank " << rank;
            ++rank;
        }
        if (samples == kSealedSaltBits) continue;
        const SealedDataPositions data(KeyOf(9), salt);
        ASSERT_EQ(data.Bits(), samples - kSealedSaltBits);
        std::set<std::uint64_t> dataSamples;
        for (std::uint64_t i = 0; i < data.Bits(); ++i) {
            ASSERT_EQ(saltSamples.count(data(i)), 0u) << "bit " << i;
            dataSamples.insert(data(i));
        }
        // Two bits sent to one sample would overwrite each other; the set would then be smaller
        // than the number of bits.
        EXPECT_EQ(dataSamples.size(), data.Bits());
    }
}

// The salt is an input to the key derivation, so a reader has to find it before it has any key.
// That is why the size alone must settle the positions.
TEST(SealedSaltPositions, DependOnlyOnThePictureSize) {
    // Pictures of nearly the same size share the network and so mostly the samples; a size
    // past the next power of four gives other ones.
    const SealedSaltPositions a(3 * 640 * 480), b(3 * 640 * 480), c(3 * 480 * 641);
    // 921600 and 923040 samples both lie between 4^9 = 262144 and 4^10 = 1048576, while these
    // 9000000 lie above 4^11 = 4194304 and need a larger network.
    const SealedSaltPositions d(3 * 2000 * 1500);
    int same = 0;
    for (int j = 0; j < kSealedSaltBits; ++j) {
        EXPECT_EQ(a[j], b[j]);
        EXPECT_LT(c[j], c.Samples());
        same += a[j] == d[j];
    }
    EXPECT_LT(same, 4);
}

// The message count steps up only past a multiple of 65536 bytes, and an empty file still takes
// one message.
TEST(SealedStream, CountsMessagesAndOverhead) {
    struct Case {
        std::uint64_t size, messages, streamBytes;
    };
    // 24 header bytes, 294 for the first message, 17 per file message.
    for (const Case c :
         {Case{0, 1, 335}, Case{1, 1, 336}, Case{65535, 1, 65870}, Case{65536, 1, 65871},
          Case{65537, 2, 65889}, Case{3 * 65536, 3, 318 + 3 * 65553}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(SealedMessageCount(c.size), c.messages);
        // For 65537 bytes: 24 + 294 + 2 * 17 + 65537 = 65889.
        EXPECT_EQ(SealedStreamBytes(c.size), c.streamBytes);
    }
}

TEST(SealedScatteredCapacity, IsTheLargestFileWhoseStreamFitsTheDataBits) {
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1, 1},
                                                                        {30, 30},
                                                                        {31, 31},
                                                                        {40, 40},
                                                                        {100, 100},
                                                                        {300, 200},
                                                                        {4000, 3000},
                                                                        {1, 2000000}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        // The min keeps the unsigned subtraction from wrapping for 1x1, whose 3 samples are fewer
        // than the salt bits. For 31x31 it gives (2883 - 128) / 8 = 344 bytes, 9 more than an
        // empty file's stream of 335.
        const std::uint64_t bytes =
            (SampleCount(width, height) -
             std::min<std::uint64_t>(SampleCount(width, height), kSealedSaltBits)) /
            8;
        const std::int64_t capacity = SealedScatteredCapacity(width, height);
        // For 4000x3000 there are 4499984 stream bytes; less 318 and 69 messages of 17 bytes each,
        // 4498493 remain for the file.
        EXPECT_EQ(capacity, SealedFileForStream(bytes));
        // A negative capacity means that not even an empty file fits, as for 30x30 with 321 bytes.
        // Zero is a real capacity.
        if (capacity < 0) {
            EXPECT_GT(SealedStreamBytes(0), bytes);
            continue;
        }
        const auto fits = static_cast<std::uint64_t>(capacity);
        EXPECT_LE(SealedStreamBytes(fits), bytes);
        // The stream grows with the file, so one byte more failing to fit makes this capacity the
        // largest.
        EXPECT_GT(SealedStreamBytes(fits + 1), bytes);
    }
    // One bit a sample: a 12-megapixel picture carried a little under 4.5 MiB.
    EXPECT_EQ(SealedScatteredCapacity(4000, 3000), 4498493);
}

TEST(SealedInfo, RoundTripsAndRefusesWhatNoWriterMakes) {
    SealedFileInfo info;
    info.Name = "Übersicht – 2024.ods";
    // Eight different bytes, so that a swapped byte order would show.
    info.Size = 0x0102030405060708ull;
    info.ModifiedSeconds = -86400;
    info.ModifiedNanoseconds = 999999999;
    auto bytes = EncodeSealedInfo(info, kSealedScatteredVersion);
    ASSERT_EQ(bytes.size(), 277u);
    EXPECT_EQ(bytes[0], 1);
    // The length counts bytes, not characters: this name has 20 characters but 23 bytes in UTF-8.
    EXPECT_EQ(bytes[1], info.Name.size());
    EXPECT_EQ(EncodeSealedInfo(info, kSealedAdaptiveVersion)[0], 2);
    const auto back = DecodeSealedInfo(bytes.data(), kSealedScatteredVersion);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, info.Name);
    EXPECT_EQ(back->Size, info.Size);
    EXPECT_EQ(back->ModifiedSeconds, info.ModifiedSeconds);
    EXPECT_EQ(back->ModifiedNanoseconds, info.ModifiedNanoseconds);

    // A version byte of 1 must not pass when version 2 is expected, though all else is valid.
    EXPECT_FALSE(DecodeSealedInfo(bytes.data(), kSealedAdaptiveVersion));
    auto version = bytes;
    version[0] = 3;
    EXPECT_FALSE(DecodeSealedInfo(version.data(), kSealedAdaptiveVersion));
    auto padding = bytes;
    padding[256] = 1;  // the name field's last byte, past the name
    EXPECT_FALSE(DecodeSealedInfo(padding.data(), kSealedScatteredVersion));
    auto nanoseconds = bytes;
    // The field is little-endian from byte 273, so FF C9 9A 3B becomes 00 CA 9A 3B, exactly
    // 1000000000.
    nanoseconds[273] = 0x00;  // 999 999 999 is 3B 9A C9 FF: raise it to 1 000 000 000 and past
    nanoseconds[274] = 0xCA;
    EXPECT_FALSE(DecodeSealedInfo(nanoseconds.data(), kSealedScatteredVersion));

    info.ModifiedNanoseconds = 1000000000;
    EXPECT_THROW(EncodeSealedInfo(info, kSealedAdaptiveVersion), std::invalid_argument);
    info.ModifiedNanoseconds = 0;
    // One byte more than the name field holds. The encoder throws rather than cutting the name;
    // shortening is left to SealedStoredName.
    info.Name.assign(256, 'a');
    EXPECT_THROW(EncodeSealedInfo(info, kSealedAdaptiveVersion), std::invalid_argument);
}

// Each byte that is not part of valid UTF-8 becomes its own U+FFFD (EF BF BD): the overlong pair
// gives two, the encoded surrogate three.
TEST(SealedStoredName, KeepsUtf8WholeAndWithinTheField) {
    struct Case {
        std::string in, out;
    };
    // A plain cut at 255 bytes would keep the lone \xC3, so the whole character goes and 254 bytes
    // remain.
    const std::string cut = std::string(254, 'a') + "\xC3\xA9";  // 256 bytes, "é" at the end
    for (const Case& c : {
             Case{"notes.txt", "notes.txt"},
             Case{"日本語のファイル名.txt", "日本語のファイル名.txt"},
             Case{"emoji 😀.png", "emoji 😀.png"},
             Case{std::string(255, 'x'), std::string(255, 'x')},
             Case{std::string(300, 'x'), std::string(255, 'x')},
             Case{cut, std::string(254, 'a')},  // never half a character
             Case{"bad\xFFname", "bad\xEF\xBF\xBDname"},
             Case{"over\xC0\xAFlong", "over\xEF\xBF\xBD\xEF\xBF\xBDlong"},
             Case{"surrogate\xED\xA0\x80", "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{"", ""},
         }) {
        EXPECT_EQ(SealedStoredName(c.in), c.out) << c.in;
    }
}

// A name is taken whole or replaced whole, never repaired. Separators and dot names could lead out
// of the target directory, and control or direction characters could change how the name is shown.
TEST(UsableSealedName, KeepsPlainNamesAndTurnsTheRestIntoRestored) {
    struct Case {
        std::string stored, used;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: unsplit,
    // the letter after it would join the escape.
    for (const Case& c : {
             Case{"notes.txt", "notes.txt"},
             Case{"Ünïcödé – 日本語 😀.txt", "Ünïcödé – 日本語 😀.txt"},
             Case{".hidden", ".hidden"},
             Case{"a b\xC2\xA0"
                  "c",
                  "a b\xC2\xA0"
                  "c"},  // a no-break space is printable
             Case{std::string(255, 'x'), std::string(255, 'x')},
             Case{"", "restored"},
             Case{".", "restored"},
             Case{"..", "restored"},
             Case{"../up.txt", "restored"},
             Case{"dir/file", "restored"},
             Case{"/etc/passwd", "restored"},
             Case{"back\\slash", "restored"},
             Case{"new\nline", "restored"},
             Case{"esc\x1B[31m", "restored"},
             Case{"del\x7F", "restored"},
             Case{"c1\xC2\x9B", "restored"},  // the one-byte escape sequence opener
             Case{"bad\xFFname", "restored"},
             Case{"cut\xC3", "restored"},
             // Right-to-left override, embedding, isolate and mark: shown reordered.
             Case{"report\xE2\x80\xAEtxt.exe", "restored"},
             Case{"a\xE2\x80\xAB"
                  "b",
                  "restored"},
             Case{"a\xE2\x81\xA7"
                  "b",
                  "restored"},
             Case{"a\xE2\x80\x8F"
                  "b",
                  "restored"},
             Case{"a\xD8\x9C"
                  "b",
                  "restored"},
             // Their neighbours are ordinary characters.
             Case{"a\xE2\x80\x90"
                  "b",
                  "a\xE2\x80\x90"
                  "b"},
             Case{"a\xE2\x81\xB0"
                  "b",
                  "a\xE2\x81\xB0"
                  "b"},
         }) {
        EXPECT_EQ(UsableSealedName(c.stored), c.used) << c.stored;
    }
}

}  // namespace
}  // namespace lumvault
