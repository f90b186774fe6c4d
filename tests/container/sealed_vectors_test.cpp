// SPDX-License-Identifier: GPL-2.0-or-later
// The test vectors of docs/sealed-format.md (tests/data/sealed/vectors.txt), made by a second
// implementation written from the document: the permutation, the salt positions, the keys, the
// data positions and a whole sealed picture.
#include <gtest/gtest.h>

#include <sstream>

#include "container/sealed/sealed_adaptive.h"
#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_layout.h"
#include "container/sealed/sealed_permutation.h"
#include "container/sealed/sealed_samples.h"
#include "tests/support/hex.h"
#include "tests/support/kat_file.h"

namespace lumvault {
namespace {

using test::FromHex;
using test::KatRecord;

std::vector<KatRecord> Records(const std::string& kind) {
    std::vector<KatRecord> found;
    for (KatRecord& record : test::ReadKatFile(test::TestDataDir() / "sealed" / "vectors.txt")) {
        if (record["Kind"] == kind) found.push_back(record);
    }
    return found;
}

std::vector<std::uint64_t> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::uint64_t> values;
    for (std::uint64_t v; in >> v;) values.push_back(v);
    return values;
}

template <typename Array>
Array ArrayOf(const std::string& hex) {
    const auto bytes = FromHex(hex);
    Array out{};
    EXPECT_EQ(bytes.size(), out.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
    return out;
}

std::string TextOf(const std::string& hex) {
    const auto bytes = FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

// The vectors' cover: sample s holds (73 s + 41) mod 256. Rows are packed without padding.
std::vector<std::uint8_t> Cover(int width, int height) {
    std::vector<std::uint8_t> cover(SampleCount(width, height));
    for (std::size_t s = 0; s < cover.size(); ++s)
        cover[s] = static_cast<std::uint8_t>(73 * s + 41);
    return cover;
}

TEST(SealedVectors, Permutation) {
    const auto records = Records("permutation");
    ASSERT_EQ(records.size(), 4u);
    for (KatRecord record : records) {
        const std::uint64_t domain = std::stoull(record["Domain"]);
        SCOPED_TRACE(domain);
        const FeistelPermutation permutation(ArrayOf<SealedKey>(record["Key"]), domain);
        const auto images = Numbers(record["Images"]);
        ASSERT_EQ(images.size(), std::min<std::uint64_t>(domain, 64));
        for (std::uint64_t x = 0; x < images.size(); ++x) EXPECT_EQ(permutation(x), images[x]);
    }
}

TEST(SealedVectors, SaltPositions) {
    const auto records = Records("salt-positions");
    ASSERT_EQ(records.size(), 1u);
    KatRecord record = records[0];
    EXPECT_EQ(
        ArrayOf<SealedKey>("6C756D7661756C74207365616C65642073616C7420706F736974696F6E732031"),
        SealedSaltPositionKey());
    const SealedSaltPositions salt(std::stoull(record["Samples"]));
    const auto positions = Numbers(record["Positions"]);
    ASSERT_EQ(positions.size(), 128u);
    for (int j = 0; j < kSealedSaltBits; ++j) EXPECT_EQ(salt[j], positions[j]) << "salt bit " << j;
}

class SealedVectorPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto records = Records("picture");
        ASSERT_EQ(records.size(), 1u);
        record_ = records[0];
        width_ = std::stoi(record_["Width"]);
        height_ = std::stoi(record_["Height"]);
        keys_.Encryption = ArrayOf<SealedKey>(record_["EncryptionKey"]);
        keys_.Position = ArrayOf<SealedKey>(record_["PositionKey"]);
        salt_ = ArrayOf<SealedSalt>(record_["Salt"]);
        // The sealed picture: the cover with the vector's low bits.
        cover_ = Cover(width_, height_);
        picture_ = cover_;
        const auto low = FromHex(record_["LowBits"]);
        ASSERT_EQ(low.size() * 8, picture_.size());
        for (std::size_t s = 0; s < picture_.size(); ++s) {
            picture_[s] =
                static_cast<std::uint8_t>((picture_[s] & 0xFE) | ((low[s / 8] >> (s % 8)) & 1));
        }
    }

    ConstPixelRows View(const std::vector<std::uint8_t>& samples) const {
        return {samples.data(), 3 * static_cast<std::ptrdiff_t>(width_), width_, height_};
    }
    void ExpectTheFile(const std::optional<SealedFile>& found) {
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Info.Name, TextOf(record_["Name"]));
        EXPECT_EQ(found->Info.Size, std::stoull(record_["Size"]));
        EXPECT_EQ(found->Info.ModifiedSeconds, std::stoll(record_["Seconds"]));
        EXPECT_EQ(found->Info.ModifiedNanoseconds, std::stoul(record_["Nanoseconds"]));
        EXPECT_EQ(found->Bytes, FromHex(record_["File"]));
    }

    KatRecord record_;
    int width_ = 0, height_ = 0;
    SealedKeys keys_;
    SealedSalt salt_{};
    std::vector<std::uint8_t> cover_, picture_;
};

TEST_F(SealedVectorPicture, PositionsAndCarriedStream) {
    EXPECT_EQ(ReadSealedSalt(View(picture_)), salt_);
    const SealedSaltPositions salt(SampleCount(width_, height_));
    const SealedDataPositions data(keys_.Position, salt);
    const auto expected = Numbers(record_["DataPositions"]);
    ASSERT_EQ(expected.size(), 64u);
    for (std::uint64_t i = 0; i < expected.size(); ++i) EXPECT_EQ(data(i), expected[i]) << i;

    const auto stream = FromHex(record_["Stream"]);
    EXPECT_EQ(stream.size(), SealedStreamBytes(std::stoull(record_["Size"])));
    for (std::size_t k = 0; k < stream.size(); ++k) {
        unsigned byte = 0;
        for (unsigned t = 0; t < 8; ++t) byte |= (picture_[data(8 * k + t)] & 1u) << t;
        ASSERT_EQ(byte, stream[k]) << "stream byte " << k;
    }
    ExpectTheFile(OpenSealedFileWithKeys(View(picture_), keys_));
}

TEST_F(SealedVectorPicture, OurHidingCarriesTheSaltAndTheFileAtTheSamePositions) {
    std::vector<std::uint8_t> hidden = cover_;
    const auto file = FromHex(record_["File"]);
    const std::string name = TextOf(record_["Name"]);
    SealScatteredFileWithKeys(
        PixelRows{hidden.data(), 3 * static_cast<std::ptrdiff_t>(width_), width_, height_},
        SealedInput{name, std::stoll(record_["Seconds"]),
                    static_cast<std::uint32_t>(std::stoul(record_["Nanoseconds"])), file},
        salt_, keys_);
    // The stream's header is random, so the bits differ, but only at the same samples.
    const SealedSaltPositions salt(SampleCount(width_, height_));
    const SealedDataPositions data(keys_.Position, salt);
    std::vector<bool> carried(hidden.size(), false);
    for (int j = 0; j < kSealedSaltBits; ++j) carried[salt[j]] = true;
    for (std::uint64_t i = 0; i < 8 * SealedStreamBytes(file.size()); ++i) carried[data(i)] = true;
    for (std::size_t s = 0; s < hidden.size(); ++s) {
        if (!carried[s]) {
            ASSERT_EQ(hidden[s], cover_[s]) << "sample " << s;
        }
    }
    EXPECT_EQ(ReadSealedSalt(View(hidden)), salt_);
    ExpectTheFile(OpenSealedFileWithKeys(View(hidden), keys_));
}

// The only vector that spends the Argon2id time: the keys, and the whole path from password.
TEST_F(SealedVectorPicture, PasswordGivesTheKeysAndOpensThePicture) {
    const std::string password = TextOf(record_["Password"]);
    const SealedKeys derived = DeriveSealedKeys(password, salt_);
    EXPECT_EQ(derived.Encryption, keys_.Encryption);
    EXPECT_EQ(derived.Position, keys_.Position);
    ExpectTheFile(OpenSealedFile(View(picture_), password));
}

TEST(SealedVectors, TrellisColumns) {
    const auto records = Records("trellis-columns");
    ASSERT_EQ(records.size(), 1u);
    KatRecord record = records[0];
    const auto width = static_cast<std::uint32_t>(std::stoul(record["Width"]));
    const auto expected = Numbers(record["Columns"]);
    const std::vector<std::uint8_t> columns = TrellisColumnsFor(width);
    ASSERT_EQ(columns.size(), expected.size());
    for (std::size_t j = 0; j < columns.size(); ++j) EXPECT_EQ(columns[j], expected[j]) << j;
}

// Version 2 pictures, colour and grey, made by the second implementation with the keys of the
// version 1 picture: the program reads them, and its own hide of the same file into the same
// cover changes only the samples the format gives the stream.
class SealedAdaptiveVectors : public SealedVectorPicture {
  protected:
    struct Picture {
        KatRecord Record;
        int Width, Height;
        bool Grey;
        std::vector<std::uint8_t> Cover, Sealed;  // rows of RGB pixels without padding
        ConstPixelRows View(const std::vector<std::uint8_t>& pixels) const {
            return {pixels.data(), 3 * static_cast<std::ptrdiff_t>(Width), Width, Height};
        }
    };

    static std::vector<Picture> Pictures() {
        std::vector<Picture> pictures;
        for (KatRecord record : Records("adaptive-picture")) {
            Picture p{record,
                      std::stoi(record["Width"]),
                      std::stoi(record["Height"]),
                      record["Grey"] == "1",
                      {},
                      {}};
            const std::size_t samples =
                static_cast<std::size_t>(p.Width) * p.Height * (p.Grey ? 1 : 3);
            const auto low = FromHex(record["LowBits"]);
            for (std::size_t s = 0; s < samples; ++s) {
                const auto cover = static_cast<std::uint8_t>(73 * s + 41);
                const auto sealed =
                    static_cast<std::uint8_t>((cover & 0xFE) | ((low[s / 8] >> (s % 8)) & 1));
                for (int copies = p.Grey ? 3 : 1; copies > 0; --copies) {
                    p.Cover.push_back(cover);
                    p.Sealed.push_back(sealed);
                }
            }
            pictures.push_back(std::move(p));
        }
        return pictures;
    }
};

TEST_F(SealedAdaptiveVectors, TheProgramReadsThem) {
    auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    for (Picture& p : pictures) {
        SCOPED_TRACE(p.Width);
        EXPECT_EQ(IsAllGrey(p.View(p.Sealed)), p.Grey);
        EXPECT_EQ(ReadSealedSalt(p.View(p.Sealed)), salt_);
        const SampleLayout layout = SampleLayout::Of(p.View(p.Sealed));
        const SealedSaltPositions salt(layout.Count());
        const SealedDataPositions data(keys_.Position, salt);
        const auto expected = Numbers(p.Record["DataPositions"]);
        for (std::uint64_t i = 0; i < expected.size(); ++i) EXPECT_EQ(data(i), expected[i]) << i;
        const std::uint64_t bits = 8 * FromHex(p.Record["Stream"]).size();
        EXPECT_EQ(CodeWidth(bits, data.Bits()), std::stoul(p.Record["CodeWidth"]));
        const auto found = OpenSealedFileWithKeys(p.View(p.Sealed), keys_);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Info.Name, TextOf(p.Record["Name"]));
        EXPECT_EQ(found->Info.ModifiedSeconds, std::stoll(p.Record["Seconds"]));
        EXPECT_EQ(found->Bytes, FromHex(p.Record["File"]));
        EXPECT_FALSE(OpenSealedFileWithKeys(p.View(p.Cover), keys_));
    }
}

TEST_F(SealedAdaptiveVectors, OurHidingUsesOnlyTheFormatsSamples) {
    for (Picture p : Pictures()) {
        SCOPED_TRACE(p.Width);
        std::vector<std::uint8_t> hidden = p.Cover;
        const auto file = FromHex(p.Record["File"]);
        SealFileWithKeys(
            PixelRows{hidden.data(), 3 * static_cast<std::ptrdiff_t>(p.Width), p.Width, p.Height},
            SealedInput{TextOf(p.Record["Name"]), 0, 0, file}, salt_, keys_);
        const SampleLayout layout = SampleLayout::Of(p.View(hidden));
        EXPECT_EQ(layout.Grey(), p.Grey);
        const SealedSaltPositions salt(layout.Count());
        const SealedDataPositions data(keys_.Position, salt);
        const std::uint64_t bits = 8 * SealedStreamBytes(file.size());
        std::vector<bool> usable(hidden.size(), false);
        for (int j = 0; j < kSealedSaltBits; ++j) usable[layout.Offset(salt[j])] = true;
        for (std::uint64_t i = 0; i < kRateFieldSamples + bits * CodeWidth(bits, data.Bits()); ++i)
            usable[layout.Offset(data(i))] = true;
        for (std::size_t b = 0; b < hidden.size(); ++b) {
            // A grey sample's three bytes move together: its offset is the red one.
            const std::size_t owner = p.Grey ? b - b % 3 : b;
            if (!usable[owner]) {
                ASSERT_EQ(hidden[b], p.Cover[b]) << "byte " << b;
            }
        }
        const auto found = OpenSealedFileWithKeys(p.View(hidden), keys_);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Bytes, file);
    }
}

}  // namespace
}  // namespace lumvault
