// SPDX-License-Identifier: GPL-2.0-or-later
// The test vectors of docs/sealed-format.md (tests/data/sealed/vectors.txt), made by a second
// implementation written from the document: the permutation, the salt positions, the keys, the
// data positions, whole sealed pictures of versions 1 and 2 and a JPEG's coefficients of
// version 3.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "container/sealed/jpeg_samples.h"
#include "container/sealed/sealed_adaptive.h"
#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_jpeg.h"
#include "container/sealed/sealed_layout.h"
#include "container/sealed/sealed_permutation.h"
#include "container/sealed/sealed_samples.h"
#include "tests/support/hex.h"
#include "tests/support/kat_file.h"

namespace lumvault {
namespace {

using test::FromHex;
using test::KatRecord;

// Compares the program with known answers from the vector file, in two directions. Records selects
// the entries of one kind, and small helpers turn their text fields into numbers, keys and
// strings. The reading tests rebuild a sealed carrier from a cover formula and the recorded low
// bits, then check salt, positions and stream before opening the file. The hiding tests run the
// program's own writer on the same cover; its output can't be compared byte for byte, so they
// check that changes fall only on samples the format allows and that the file reads back. One
// fixture serves the version 1 and 2 pictures, another the JPEG coefficients.
std::vector<KatRecord> Records(const std::string& kind) {
    std::vector<KatRecord> found;
    for (KatRecord& record : test::ReadKatFile(test::TestDataDir() / "sealed" / "vectors.txt")) {
        if (record["Kind"] == kind) found.push_back(record);
    }
    return found;
}

// Extraction stops at the end of the text or at the first thing that is not a number, so a damaged
// field gives a shorter list rather than an error. Tests that check the list's size catch that.
std::vector<std::uint64_t> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::uint64_t> values;
    for (std::uint64_t v; in >> v;) values.push_back(v);
    return values;
}

// Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value. A wrong
// length is therefore reported, but the function still goes on and returns an array.
template <typename Array>
Array ArrayOf(const std::string& hex) {
    const auto bytes = FromHex(hex);
    Array out{};
    EXPECT_EQ(bytes.size(), out.size());
    // Bounded by the shorter of the two lengths, since the check above does not stop: a short
    // field leaves zeros at the end, a long one is cut.
    std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
    return out;
}

// The string is built from a byte range, so zero bytes and non-ASCII UTF-8 come through unchanged.
std::string TextOf(const std::string& hex) {
    const auto bytes = FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

// The vectors' cover: sample s holds (73 s + 41) mod 256. Rows are packed without padding.
std::vector<std::uint8_t> Cover(int width, int height) {
    std::vector<std::uint8_t> cover(SampleCount(width, height));
    // The cast does the reduction modulo 256: sample 3 is 260 and is stored as 4. As 73 is odd,
    // any 256 successive samples take each byte value once, including 0 and 255, from which a step
    // can go only one way.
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
        // A record lists the first 64 images, or all of them when the domain is smaller. The size
        // is asserted first because the loop runs over the recorded list and would pass on an
        // empty one.
        ASSERT_EQ(images.size(), std::min<std::uint64_t>(domain, 64));
        for (std::uint64_t x = 0; x < images.size(); ++x) EXPECT_EQ(permutation(x), images[x]);
    }
}

TEST(SealedVectors, SaltPositions) {
    const auto records = Records("salt-positions");
    ASSERT_EQ(records.size(), 1u);
    KatRecord record = records[0];
    // This key is a fixed constant of the format, not derived from a password: the salt has to be
    // found before any key can be derived from it. A different constant would look for the salt at
    // other samples.
    EXPECT_EQ(
        ArrayOf<SealedKey>("6C756D7661756C74207365616C65642073616C7420706F736974696F6E732031"),
        SealedSaltPositionKey());
    const SealedSaltPositions salt(std::stoull(record["Samples"]));
    const auto positions = Numbers(record["Positions"]);
    // Fatal, because the loop below indexes the list by salt bit.
    ASSERT_EQ(positions.size(), 128u);
    for (int j = 0; j < kSealedSaltBits; ++j) EXPECT_EQ(salt[j], positions[j]) << "salt bit " << j;
}

// The file a record carries: name, size, time and bytes.
void ExpectTheFileOf(KatRecord record, const std::optional<SealedFile>& found) {
    // Stops before an empty optional is dereferenced. The ASSERT leaves only this helper; the
    // calling test carries on with its next statement.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Info.Name, TextOf(record["Name"]));
    EXPECT_EQ(found->Info.Size, std::stoull(record["Size"]));
    EXPECT_EQ(found->Info.ModifiedSeconds, std::stoll(record["Seconds"]));
    EXPECT_EQ(found->Info.ModifiedNanoseconds, std::stoul(record["Nanoseconds"]));
    EXPECT_EQ(found->Bytes, FromHex(record["File"]));
}

// Loads the version 1 record anew for each test, so a test may change its copies freely. A fatal
// failure in SetUp keeps the test body from running, so the tests can rely on the fields being
// filled.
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
        // One recorded bit for each sample, with no spare bits at the end; this also keeps the
        // index below within bounds.
        ASSERT_EQ(low.size() * 8, picture_.size());
        // Bits are packed lowest first: sample 10 takes bit 2 of byte 1. Only the low bit is
        // replaced, so a cover value of 4 becomes 4 or 5.
        for (std::size_t s = 0; s < picture_.size(); ++s) {
            picture_[s] =
                static_cast<std::uint8_t>((picture_[s] & 0xFE) | ((low[s / 8] >> (s % 8)) & 1));
        }
    }

    // The rows point into the vector, which must outlive the view and keep its size.
    ConstPixelRows View(const std::vector<std::uint8_t>& samples) const {
        return {samples.data(), 3 * static_cast<std::ptrdiff_t>(width_), width_, height_};
    }
    void ExpectTheFile(const std::optional<SealedFile>& found) { ExpectTheFileOf(record_, found); }

    KatRecord record_;
    int width_ = 0, height_ = 0;
    // Taken from the record, not derived, so that the other tests need no password derivation.
    SealedKeys keys_;
    SealedSalt salt_{};
    // The same picture before and after sealing; they differ at most in low bits.
    std::vector<std::uint8_t> cover_, picture_;
};

// Goes up layer by layer, from salt to positions to raw stream bytes to the opened file, so the
// first failure shows which layer disagrees with the vector.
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
        // Bit t of stream byte k lies in the sample data(8k + t), lowest bit first: bit 3 of byte
        // 2 is at data(19).
        for (unsigned t = 0; t < 8; ++t) byte |= (picture_[data(8 * k + t)] & 1u) << t;
        ASSERT_EQ(byte, stream[k]) << "stream byte " << k;
    }
    ExpectTheFile(OpenSealedFileWithKeys(View(picture_), keys_));
}

// Runs the version 1 writer with the record's salt and keys, so that the samples it may touch can
// be computed independently of what it wrote.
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
    // Only the first 8 * SealedStreamBytes positions are marked. The data positions past the
    // stream's end must keep their cover values like any other sample.
    for (std::uint64_t i = 0; i < 8 * SealedStreamBytes(file.size()); ++i) carried[data(i)] = true;
    for (std::size_t s = 0; s < hidden.size(); ++s) {
        // The reverse is not an error: a carrying sample whose low bit already matches may stay as
        // it was.
        if (!carried[s]) {
            ASSERT_EQ(hidden[s], cover_[s]) << "sample " << s;
        }
    }
    // Touching the right samples is not enough; the salt and the file must also come back from
    // them.
    EXPECT_EQ(ReadSealedSalt(View(hidden)), salt_);
    ExpectTheFile(OpenSealedFileWithKeys(View(hidden), keys_));
}

// The only vector that spends the Argon2id time: the keys, and the whole path from password.
TEST_F(SealedVectorPicture, PasswordGivesTheKeysAndOpensThePicture) {
    const std::string password = TextOf(record_["Password"]);
    // One derivation yields both keys, and the same password with another salt would give others,
    // so the record's salt is used.
    const SealedKeys derived = DeriveSealedKeys(password, salt_);
    EXPECT_EQ(derived.Encryption, keys_.Encryption);
    EXPECT_EQ(derived.Position, keys_.Position);
    // Gets only the picture and the password, so the salt has to be read from the picture itself
    // before the keys can be derived.
    ExpectTheFile(OpenSealedFile(View(picture_), password));
}

// Writer and reader have to use the same columns for a given width, so each entry is compared and
// not just their number.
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
    // One record with its pixels rebuilt. Cover and Sealed hold three bytes a pixel even when the
    // picture is grey, so View needs no special case.
    struct Picture {
        KatRecord Record;
        int Width, Height;
        bool Grey;
        std::vector<std::uint8_t> Cover, Sealed;  // rows of RGB pixels without padding
        ConstPixelRows View(const std::vector<std::uint8_t>& pixels) const {
            return {pixels.data(), 3 * static_cast<std::ptrdiff_t>(Width), Width, Height};
        }
    };

    // Builds fresh pictures on every call. Keys and salt are not set here: they come from the
    // version 1 record that the base fixture loads.
    static std::vector<Picture> Pictures() {
        std::vector<Picture> pictures;
        for (KatRecord record : Records("adaptive-picture")) {
            Picture p{record,
                      std::stoi(record["Width"]),
                      std::stoi(record["Height"]),
                      record["Grey"] == "1",
                      {},
                      {}};
            // A grey picture has one sample a pixel, a colour one three: 10 by 10 pixels give 100
            // samples or 300.
            const std::size_t samples =
                static_cast<std::size_t>(p.Width) * p.Height * (p.Grey ? 1 : 3);
            const auto low = FromHex(record["LowBits"]);
            for (std::size_t s = 0; s < samples; ++s) {
                const auto cover = static_cast<std::uint8_t>(73 * s + 41);
                const auto sealed =
                    static_cast<std::uint8_t>((cover & 0xFE) | ((low[s / 8] >> (s % 8)) & 1));
                // Writes a grey sample to all three channels, so sample s fills bytes 3s to 3s + 2
                // and the pixel stays grey after its low bit changes. In a colour picture sample s
                // is simply byte s.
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
        // The sample numbering depends on this answer, and a reader has only the sealed picture to
        // take it from. Sealing must therefore leave a grey picture grey.
        EXPECT_EQ(IsAllGrey(p.View(p.Sealed)), p.Grey);
        EXPECT_EQ(ReadSealedSalt(p.View(p.Sealed)), salt_);
        const SampleLayout layout = SampleLayout::Of(p.View(p.Sealed));
        const SealedSaltPositions salt(layout.Count());
        const SealedDataPositions data(keys_.Position, salt);
        const auto expected = Numbers(p.Record["DataPositions"]);
        for (std::uint64_t i = 0; i < expected.size(); ++i) EXPECT_EQ(data(i), expected[i]) << i;
        const std::uint64_t bits = 8 * FromHex(p.Record["Stream"]).size();
        // The width follows from the stream's length in bits and the number of data positions, so
        // both implementations must round it alike.
        EXPECT_EQ(CodeWidth(bits, data.Bits()), std::stoul(p.Record["CodeWidth"]));
        const auto found = OpenSealedFileWithKeys(p.View(p.Sealed), keys_);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Info.Name, TextOf(p.Record["Name"]));
        EXPECT_EQ(found->Info.ModifiedSeconds, std::stoll(p.Record["Seconds"]));
        EXPECT_EQ(found->Bytes, FromHex(p.Record["File"]));
        // The right keys on the bare cover must give an empty result, not a file made of stray
        // bits.
        EXPECT_FALSE(OpenSealedFileWithKeys(p.View(p.Cover), keys_));
    }
}

// As for version 1, the output is judged by which samples may change. Here each stream bit is
// spread over several samples, so the allowed set is larger than the stream.
TEST_F(SealedAdaptiveVectors, OurHidingUsesOnlyTheFormatsSamples) {
    for (Picture p : Pictures()) {
        SCOPED_TRACE(p.Width);
        std::vector<std::uint8_t> hidden = p.Cover;
        const auto file = FromHex(p.Record["File"]);
        SealFileWithKeys(
            PixelRows{hidden.data(), 3 * static_cast<std::ptrdiff_t>(p.Width), p.Width, p.Height},
            SealedInput{TextOf(p.Record["Name"]), 0, 0, file}, salt_, keys_);
        // Taken from the picture after hiding, so it also shows that the writer kept a grey
        // picture grey.
        const SampleLayout layout = SampleLayout::Of(p.View(hidden));
        EXPECT_EQ(layout.Grey(), p.Grey);
        const SealedSaltPositions salt(layout.Count());
        const SealedDataPositions data(keys_.Position, salt);
        const std::uint64_t bits = 8 * SealedStreamBytes(file.size());
        // Indexed by byte, not by sample; Offset turns a sample number into the byte it starts at.
        std::vector<bool> usable(hidden.size(), false);
        for (int j = 0; j < kSealedSaltBits; ++j) usable[layout.Offset(salt[j])] = true;
        // The rate field comes first, then CodeWidth samples for each stream bit. A 335-byte
        // stream has 2680 bits, so at a width of 10 it would take 26800 samples after the rate
        // field.
        const std::uint64_t coded = kRateFieldSamples + bits * CodeWidth(bits, data.Bits());
        for (std::uint64_t i = 0; i < coded; ++i) usable[layout.Offset(data(i))] = true;
        for (std::size_t b = 0; b < hidden.size(); ++b) {
            // A grey sample's three bytes move together: its offset is the red one.
            const std::size_t owner = p.Grey ? b - b % 3 : b;
            // In a grey picture bytes 6, 7 and 8 are all judged by the mark at 6, the only one of
            // them that Offset can have set.
            if (!usable[owner]) {
                ASSERT_EQ(hidden[b], p.Cover[b]) << "byte " << b;
            }
        }
        const auto found = OpenSealedFileWithKeys(p.View(hidden), keys_);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Bytes, file);
    }
}

// Version 3: the coefficients of a 4:2:0 JPEG made by the document's formula, sealed by the
// second implementation with the salt, keys and file of the version 1 picture. Samples are
// numbered here as the document says, not by JpegSamples, so that its numbering is checked too.
class SealedJpegVector : public ::testing::Test {
  protected:
    using Coefficients = std::vector<std::vector<std::int16_t>>;  // per component

    // Besides keys and salt, the record gives only each component's size in blocks; the
    // coefficients are computed from it.
    void SetUp() override {
        const auto records = Records("jpeg");
        ASSERT_EQ(records.size(), 1u);
        record_ = records[0];
        keys_.Encryption = ArrayOf<SealedKey>(record_["EncryptionKey"]);
        keys_.Position = ArrayOf<SealedKey>(record_["PositionKey"]);
        salt_ = ArrayOf<SealedSalt>(record_["Salt"]);
        std::istringstream sizes(record_["Components"]);
        // A field such as "4x4 2x2 2x2" gives three pairs of blocks across and blocks down.
        for (std::string size; sizes >> size;) {
            const auto x = size.find('x');
            ASSERT_NE(x, std::string::npos) << size;
            blocks_.emplace_back(std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)));
        }
        ASSERT_EQ(blocks_.size(), 3u);
        for (std::size_t c = 0; c < blocks_.size(); ++c) {
            const auto [across, down] = blocks_[c];
            std::vector<std::int16_t>& values =
                cover_.emplace_back(static_cast<std::size_t>(across) * down * 64);
            for (std::size_t j = 0; j < values.size(); ++j) {
                // Each block takes 64 entries in a row: j = 130 is coefficient 2 of block 2.
                values[j] = CoverValue(c, j / 64, j % 64);
            }
        }
    }

    // Coefficient k (natural order) of block b (row by row) of component c.
    static std::int16_t CoverValue(std::size_t c, std::size_t b, std::size_t k) {
        // The DC value is 100, 101 or 102 by component. It carries no sample, so any change to it
        // is an error.
        if (k == 0) return static_cast<std::int16_t>(100 + c);
        if (k > 20) return 0;
        // Gives values from -11 to 11: component 0, block 0, k = 1 is 42 % 23 - 11 = 8. The cast
        // to int comes before the subtraction, since an unsigned remainder below 11 would wrap.
        return static_cast<std::int16_t>(static_cast<int>((37 * (b * 64 + k) + 11 * c + 5) % 23) -
                                         11);
    }

    // Calls visit(sample, component, index of the coefficient in the component) for every AC
    // coefficient: components in order, blocks row by row, k = 1 ... 63 within a block.
    template <typename Visit>
    void ForEachSample(const Visit& visit) const {
        // The sample number runs on across blocks and components without gaps. A block has 63
        // samples, so sample 63 is coefficient 1 of block 1, at index 65 of component 0.
        std::uint64_t s = 0;
        for (std::size_t c = 0; c < cover_.size(); ++c) {
            for (std::size_t block = 0; block < cover_[c].size() / 64; ++block) {
                for (std::size_t k = 1; k < 64; ++k) visit(s++, c, block * 64 + k);
            }
        }
    }

    // The quantisation steps only weigh our writer's costs; a reader never needs them.
    std::vector<CoefficientPlane> Planes(Coefficients& values) const {
        std::vector<CoefficientPlane> planes(values.size());
        for (std::size_t c = 0; c < values.size(); ++c) {
            // The planes refer to the caller's values, so sealing through them changes those
            // values, and the values must outlive the planes.
            planes[c].Coefficients = values[c];
            planes[c].WidthInBlocks = blocks_[c].first;
            planes[c].HeightInBlocks = blocks_[c].second;
            planes[c].Quant.fill(1);
        }
        return planes;
    }

    KatRecord record_;
    SealedKeys keys_;
    SealedSalt salt_{};
    std::vector<std::pair<int, int>> blocks_;
    Coefficients cover_;
};

TEST_F(SealedJpegVector, TheProgramReadsIt) {
    // The sealed coefficients: the cover moved by one wherever its low bit differs.
    const auto low = FromHex(record_["LowBits"]);
    Coefficients sealed = cover_;
    std::uint64_t count = 0, changed = 0;
    ForEachSample([&](std::uint64_t s, std::size_t c, std::size_t j) {
        ++count;
        // Keeps a short record from being read past its end while the count still runs on; the
        // size check after the loop then reports it.
        if (s / 8 >= low.size()) return;
        // The low bit of a negative value is its two's complement bit, so -3 counts as odd and
        // moves to -2. Readers use only this bit, so a step in either direction would read the
        // same.
        if ((sealed[c][j] & 1) != ((low[s / 8] >> (s % 8)) & 1)) {
            ++sealed[c][j];
            ++changed;
        }
    });
    // Rounded up, because the number of samples need not be a multiple of 8: 63 samples take 8
    // bytes.
    ASSERT_EQ(low.size(), (count + 7) / 8);
    // Ties the cover formula to the record: different cover values would generally need a
    // different number of steps.
    EXPECT_EQ(changed, std::stoull(record_["Changed"]));

    const auto planes = Planes(sealed);
    const JpegSamples samples(planes);
    ASSERT_EQ(samples.Count(), count);
    for (std::uint64_t s = 0; s < count; ++s) {
        // Compares the program's own sample numbering with the one ForEachSample counts out.
        ASSERT_EQ(samples.Bit(s), (low[s / 8] >> (s % 8)) & 1) << "sample " << s;
    }
    EXPECT_EQ(ReadSealedJpegSalt(planes), salt_);
    const SealedSaltPositions salt(count);
    const SealedDataPositions data(keys_.Position, salt);
    const auto expected = Numbers(record_["DataPositions"]);
    ASSERT_EQ(expected.size(), 64u);
    for (std::uint64_t i = 0; i < expected.size(); ++i) EXPECT_EQ(data(i), expected[i]) << i;
    const std::uint64_t bits = 8 * FromHex(record_["Stream"]).size();
    EXPECT_EQ(bits, 8 * SealedStreamBytes(std::stoull(record_["Size"])));
    EXPECT_EQ(CodeWidth(bits, data.Bits()), std::stoul(record_["CodeWidth"]));

    ExpectTheFileOf(record_, OpenSealedJpegFileWithKeys(planes, keys_));
    Coefficients cover = cover_;
    // The coefficients before sealing must not open, even with the right keys.
    EXPECT_FALSE(OpenSealedJpegFileWithKeys(Planes(cover), keys_));

    // The same low bits as a grey picture of as many samples read the same stream, whose
    // version byte keeps it from opening as version 2.
    const int width = kAcPerBlock, height = static_cast<int>(count / kAcPerBlock);
    // Three equal bytes a pixel make the picture grey, so it has one sample a pixel and the same
    // total as the JPEG. The salt and data positions therefore fall on the same sample numbers.
    std::vector<std::uint8_t> grey(3 * count);
    for (std::uint64_t s = 0; s < count; ++s) {
        // Values of 0 and 1 are enough, as only the low bits carry anything.
        std::fill_n(grey.begin() + static_cast<std::ptrdiff_t>(3 * s), 3,
                    (low[s / 8] >> (s % 8)) & 1);
    }
    EXPECT_FALSE(OpenSealedFileWithKeys(
        ConstPixelRows{grey.data(), 3 * static_cast<std::ptrdiff_t>(width), width, height}, keys_));
}

TEST_F(SealedJpegVector, OurHidingChangesOnlyTheFormatsSamples) {
    Coefficients hidden = cover_;
    // These planes refer to hidden, so the sealing below writes its steps there while cover_ stays
    // as the reference.
    const auto planes = Planes(hidden);
    const auto file = FromHex(record_["File"]);
    SealJpegFileWithKeys(
        planes,
        SealedInput{TextOf(record_["Name"]), std::stoll(record_["Seconds"]),
                    static_cast<std::uint32_t>(std::stoul(record_["Nanoseconds"])), file},
        salt_, keys_);
    const SealedSaltPositions salt(JpegSamples(planes).Count());
    const SealedDataPositions data(keys_.Position, salt);
    const std::uint64_t bits = 8 * SealedStreamBytes(file.size());
    std::vector<bool> usable(salt.Samples(), false);
    for (int j = 0; j < kSealedSaltBits; ++j) usable[salt[j]] = true;
    const std::uint64_t coded = kRateFieldSamples + bits * CodeWidth(bits, data.Bits());
    for (std::uint64_t i = 0; i < coded; ++i) usable[data(i)] = true;

    std::uint64_t strays = 0, moved = 0;
    ForEachSample([&](std::uint64_t s, std::size_t c, std::size_t j) {
        const int step = hidden[c][j] - cover_[c][j];
        if (step != 0) ++moved;
        // A stray is a step of more than one, or any step on a sample outside the salt, the rate
        // field and the coded stream. Counting them gives one result instead of a failure for each
        // coefficient.
        if (std::abs(step) > 1 || (step != 0 && !usable[s])) ++strays;
    });
    EXPECT_EQ(strays, 0u);
    // Without this, a writer that did nothing would pass the stray check.
    EXPECT_GT(moved, 0u);
    // ForEachSample skips the DC coefficients, so they need a check of their own, one in every 64
    // entries.
    for (std::size_t c = 0; c < cover_.size(); ++c) {
        for (std::size_t j = 0; j < cover_[c].size(); j += 64) {
            ASSERT_EQ(hidden[c][j], cover_[c][j]) << "DC of block " << j / 64 << " of " << c;
        }
    }
    EXPECT_EQ(ReadSealedJpegSalt(planes), salt_);
    ExpectTheFileOf(record_, OpenSealedJpegFileWithKeys(planes, keys_));
}

}  // namespace
}  // namespace lumvault
