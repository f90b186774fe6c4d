// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG coefficients read and written back: every layout comes back with the same coefficients,
// tables and form and decodes to the same pixels; one changed coefficient is the only change;
// segments travel as the metadata policy says; damaged, unsupported and wrong inputs are refused
// with a reason.
#include "picture/raster/jpeg_coefficients.h"

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/orientation.h"
#include "picture/picture_error.h"
#include "picture/raster/jpeg_reader.h"
#include "tests/picture/jpeg_maker.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::JpegLayout;
using test::JpegSegment;
using Bytes = std::vector<std::uint8_t>;

// Reads JPEG files into coefficients, writes them back and reads the result again, comparing
// coefficients, tables and decoded pixels. Layouts() describes the covers that WriteTestJpeg
// makes; ExpectSameLayout and Differences compare two readings, and DecodeJpegFile checks the
// pixels by another path. Further tests change one coefficient, follow metadata segments, feed
// damaged files to the reader and spoiled structures to the writer. Each test has its own
// temporary folder, where repeated writes to the same name replace the file before.
QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

std::vector<JpegLayout> Layouts() {
    // The entries are set by index, so the count must grow with a new layout. Each one changes
    // just the fields that differ from JpegLayout's defaults, and the first is the defaults
    // themselves.
    std::vector<JpegLayout> layouts(14);
    layouts[0].Name = "baseline 4:2:0";
    layouts[1].Name = "baseline 4:4:4";
    layouts[1].LumaH = layouts[1].LumaV = 1;
    layouts[2].Name = "baseline 4:2:2";
    layouts[2].LumaV = 1;
    layouts[3].Name = "grey";
    layouts[3].Components = 1;
    layouts[3].LumaH = layouts[3].LumaV = 1;
    layouts[4].Name = "progressive 4:2:0";
    layouts[4].Progressive = true;
    layouts[5].Name = "progressive grey";
    layouts[5].Progressive = true;
    layouts[5].Components = 1;
    layouts[5].LumaH = layouts[5].LumaV = 1;
    layouts[6].Name = "restart every 3 MCUs";
    layouts[6].RestartInterval = 3;
    layouts[7].Name = "progressive, restart every 2 MCUs";
    layouts[7].Progressive = true;
    layouts[7].RestartInterval = 2;
    layouts[8].Name = "CMYK";
    layouts[8].Components = 4;
    layouts[8].LumaH = layouts[8].LumaV = 1;
    layouts[9].Name = "standard Huffman tables, quality 60";
    layouts[9].OptimalTables = false;
    layouts[9].Quality = 60;
    layouts[10].Name = "one pixel";
    layouts[10].Width = layouts[10].Height = 1;
    layouts[11].Name = "one row";
    // A row that ends inside a block: 37 pixels need 5 luma blocks, and with a horizontal sampling
    // of 2 they need 3 chroma blocks. Three MCUs then have 6 luma blocks across, one of them
    // padding.
    layouts[11].Width = 37;
    layouts[11].Height = 1;
    layouts[12].Name = "one column, progressive";
    layouts[12].Width = 1;
    layouts[12].Height = 41;
    layouts[12].Progressive = true;
    layouts[13].Name = "whole MCUs, 4:2:0";
    // With 16 x 16 pixel MCUs this is exactly 4 by 2 of them, so no component has padding blocks,
    // unlike the other extreme of one pixel above.
    layouts[13].Width = 64;
    layouts[13].Height = 32;
    return layouts;
}

// The luminance table of the JPEG standard (Annex K) in natural order, as libjpeg scales it
// for a quality.
std::array<std::uint16_t, 64> ScaledLuminanceTable(int quality) {
    static const int kTable[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                   58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                   22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                   77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                   103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
    // Quality 60 gives a scale of 80 percent, 50 gives 100 and 25 gives 200. The quality must not
    // be 0, which would divide by zero.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::array<std::uint16_t, 64> out{};
    for (int i = 0; i < 64; ++i) {
        // Adding 50 rounds to the nearest: at quality 60 the first entry is (16 * 80 + 50) / 100 =
        // 13. The lower bound keeps a step from becoming 0, as at quality 100 where the scale is
        // 0; the upper one is the largest step that fits a byte.
        out[i] = static_cast<std::uint16_t>(std::clamp((kTable[i] * scale + 50) / 100, 1, 255));
    }
    return out;
}

// Compares the picture's form and its quantisation tables. Coefficients are left to Differences,
// and markers are not compared here because the writer may drop some.
void ExpectSameLayout(const JpegCoefficients& a, const JpegCoefficients& b) {
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.ColorSpace, b.ColorSpace);
    EXPECT_EQ(a.Progressive, b.Progressive);
    EXPECT_EQ(a.RestartInterval, b.RestartInterval);
    EXPECT_EQ(a.Jfif, b.Jfif);
    EXPECT_EQ(a.Adobe, b.Adobe);
    // Stops before the loop would index past the shorter list. A failed ASSERT leaves this
    // function only; the calling test goes on.
    ASSERT_EQ(a.Components.size(), b.Components.size());
    for (std::size_t c = 0; c < a.Components.size(); ++c) {
        SCOPED_TRACE(c);
        const JpegComponent& x = a.Components[c];
        const JpegComponent& y = b.Components[c];
        EXPECT_EQ(x.Id, y.Id);
        EXPECT_EQ(x.WidthInBlocks, y.WidthInBlocks);
        EXPECT_EQ(x.HeightInBlocks, y.HeightInBlocks);
        EXPECT_EQ(x.HorizontalSampling, y.HorizontalSampling);
        EXPECT_EQ(x.VerticalSampling, y.VerticalSampling);
        EXPECT_EQ(x.QuantSlot, y.QuantSlot);
        EXPECT_EQ(x.Quant, y.Quant);
    }
}

// The places (component, index) where the coefficients differ.
std::vector<std::pair<std::size_t, std::size_t>> Differences(const JpegCoefficients& a,
                                                             const JpegCoefficients& b) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    // Walks the components both sides have; a different number of them is not reported here but by
    // ExpectSameLayout.
    for (std::size_t c = 0; c < a.Components.size() && c < b.Components.size(); ++c) {
        const auto& x = a.Components[c].Coefficients;
        const auto& y = b.Components[c].Coefficients;
        if (x.size() != y.size()) {
            // Lists of different length give one entry with an index just past the end of a's
            // list. The result is then not empty, and no element is read beyond the shorter list.
            out.emplace_back(c, x.size());
            continue;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i] != y[i]) out.emplace_back(c, i);
        }
    }
    return out;
}

TEST(JpegCoefficients, ReadsTheLayoutTheFileWasMadeWith) {
    const test::TempDir dir;
    for (const JpegLayout& layout : Layouts()) {
        SCOPED_TRACE(layout.Name);
        ASSERT_TRUE(test::WriteTestJpeg(dir / "cover.jpg", layout));
        const JpegCoefficients c = ReadJpegCoefficients(Q(dir / "cover.jpg"));
        EXPECT_EQ(c.Width, layout.Width);
        EXPECT_EQ(c.Height, layout.Height);
        EXPECT_EQ(c.Progressive, layout.Progressive);
        EXPECT_EQ(c.RestartInterval, layout.RestartInterval);
        // A progressive file is expected to report false even when its layout does not ask for
        // optimal tables.
        EXPECT_EQ(c.StandardHuffman, !layout.OptimalTables && !layout.Progressive);
        EXPECT_EQ(c.ColorSpace, layout.Components == 1   ? JpegColorSpace::Grey
                                : layout.Components == 4 ? JpegColorSpace::Cmyk
                                                         : JpegColorSpace::YCbCr);
        ASSERT_EQ(c.Components.size(), static_cast<std::size_t>(layout.Components));
        const JpegComponent& first = c.Components[0];
        EXPECT_EQ(first.HorizontalSampling, layout.LumaH);
        EXPECT_EQ(first.VerticalSampling, layout.LumaV);
        // Blocks of 8 samples, the others' samples fewer by the sampling.
        EXPECT_EQ(first.WidthInBlocks, (layout.Width + 7) / 8);
        EXPECT_EQ(first.HeightInBlocks, (layout.Height + 7) / 8);
        if (layout.Components == 3) {
            // Chroma sizes are rounded up from the picture's size, not from the luma blocks: with
            // a width of 37 and LumaH 2 this is (37 + 15) / 16 = 3, where luma has (37 + 7) / 8 =
            // 5.
            EXPECT_EQ(c.Components[1].WidthInBlocks,
                      (layout.Width + 8 * layout.LumaH - 1) / (8 * layout.LumaH));
            EXPECT_EQ(c.Components[1].HeightInBlocks,
                      (layout.Height + 8 * layout.LumaV - 1) / (8 * layout.LumaV));
        }
        for (const JpegComponent& component : c.Components) {
            // Exactly 64 values for each block of the rounded-up size. Padding blocks that fill
            // the last MCU are not part of the list, so indices depend on the component's own
            // width alone.
            EXPECT_EQ(component.Coefficients.size(),
                      std::size_t{64} * component.WidthInBlocks * component.HeightInBlocks);
        }
        if (layout.Components != 4) {
            EXPECT_EQ(first.Quant, ScaledLuminanceTable(layout.Quality));
        }
    }
}

TEST(JpegCoefficients, RoundTripKeepsCoefficientsTablesAndPixels) {
    const test::TempDir dir;
    for (const JpegLayout& layout : Layouts()) {
        SCOPED_TRACE(layout.Name);
        const auto cover = dir / "cover.jpg";
        const auto out = dir / "out.jpg";
        ASSERT_TRUE(test::WriteTestJpeg(cover, layout));
        const JpegCoefficients c = ReadJpegCoefficients(Q(cover));
        WriteJpegCoefficients(c, Q(out));
        const JpegCoefficients back = ReadJpegCoefficients(Q(out));
        ExpectSameLayout(c, back);
        EXPECT_TRUE(Differences(c, back).empty());
        const CoverPicture a = DecodeJpegFile(Q(cover));
        const CoverPicture b = DecodeJpegFile(Q(out));
        // Equal coefficients and tables must decode to equal pixels; this would also catch a wrong
        // colour space or sampling that both readings share.
        EXPECT_TRUE(a.Bitmap == b.Bitmap);
        // Optimal tables for the same coefficients: the cover's size, less when the cover had
        // the standard tables. Tiny pictures are mostly headers, which may differ by bytes.
        const double coverSize = static_cast<double>(std::filesystem::file_size(cover));
        const double outSize = static_cast<double>(std::filesystem::file_size(out));
        // A cover of 10000 bytes may give at most 10316. The lower bound of 9700 holds just for
        // covers with optimal tables, since the others may shrink by more.
        EXPECT_LE(outSize, coverSize * 1.03 + 16) << coverSize;
        if (layout.OptimalTables) {
            EXPECT_GE(outSize, coverSize * 0.97) << coverSize;
        }
    }
}

// Covers made by another encoder (the committed fixtures).
TEST(JpegCoefficients, RoundTripKeepsTheFixtures) {
    const test::TempDir dir;
    for (const char* name :
         {"jpeg_baseline.jpg", "jpeg_progressive.jpeg", "jpeg_grey.jpg", "jpeg_cmyk.jpg"}) {
        SCOPED_TRACE(name);
        // The fixture is read where it lies, and only the copy is written to the temporary folder.
        const QString cover = Q(test::TestDataDir() / "pictures" / name);
        const JpegCoefficients c = ReadJpegCoefficients(cover);
        WriteJpegCoefficients(c, Q(dir / "out.jpg"));
        const JpegCoefficients back = ReadJpegCoefficients(Q(dir / "out.jpg"));
        ExpectSameLayout(c, back);
        EXPECT_TRUE(Differences(c, back).empty());
        EXPECT_TRUE(DecodeJpegFile(cover).Bitmap == DecodeJpegFile(Q(dir / "out.jpg")).Bitmap);
    }
}

TEST(JpegCoefficients, OneChangedCoefficientIsTheOnlyDifference) {
    const test::TempDir dir;
    for (const JpegLayout& layout : Layouts()) {
        ASSERT_TRUE(test::WriteTestJpeg(dir / "cover.jpg", layout));
        const JpegCoefficients c = ReadJpegCoefficients(Q(dir / "cover.jpg"));
        // The last block, beside the padding, and the first; a high and a low frequency.
        const std::size_t last = c.Components.size() - 1;
        // Index of the first coefficient in the last block, as a block takes 64 places. In a
        // picture with one component and one block this is 0, and all three changes fall into the
        // same block.
        const std::size_t lastBlock = c.Components[last].Coefficients.size() - 64;
        // Within a block the index is 8 * row + column: 8 * 5 + 6 is a high frequency in both
        // directions, while 1 and 8 are the lowest ones along one direction each.
        const struct {
            std::size_t Component, Index;
            int Delta;
        } changes[] = {{last, lastBlock + 8 * 5 + 6, +1}, {0, 1, -1}, {0, 8, +1}};
        for (const auto& change : changes) {
            SCOPED_TRACE(layout.Name + ", component " + std::to_string(change.Component) +
                         ", index " + std::to_string(change.Index));
            // A new copy for every change; otherwise the second round would show two differences.
            JpegCoefficients changed = c;
            changed.Components[change.Component].Coefficients[change.Index] +=
                static_cast<std::int16_t>(change.Delta);
            WriteJpegCoefficients(changed, Q(dir / "out.jpg"));
            const JpegCoefficients back = ReadJpegCoefficients(Q(dir / "out.jpg"));
            const auto differences = Differences(c, back);
            // Must hold before the first entry is read below.
            ASSERT_EQ(differences.size(), 1u);
            EXPECT_EQ(differences[0], std::pair(change.Component, change.Index));
            // Differences gives places, not values, so the size and sign of the change are checked
            // here.
            EXPECT_EQ(back.Components[change.Component].Coefficients[change.Index],
                      c.Components[change.Component].Coefficients[change.Index] + change.Delta);
        }
    }
}

// A big-endian EXIF block: the maker's name and the orientation.
std::string ExifSegment(int orientation) {
    // Offsets count from the "MM" after the six bytes of the Exif identifier. The directory at 8
    // takes 2 bytes for its count, 2 * 12 for the entries and 4 for the next directory's offset,
    // which ends at 38, where the maker's text starts. The orientation is a 16-bit value in the
    // front of its four-byte field, so its low byte comes second.
    const unsigned char bytes[] = {
        'E',  'x',  'i', 'f', 0,   0, 'M', 'M', 0, 42,
        0,    0,    0,   8,  // header, directory at 8
        0,    2,             // two entries
        0x01, 0x0F, 0,   2,   0,   0, 0,   6,   0, 0,
        0,    38,  // Make, ASCII, 6, at 38
        0x01, 0x12, 0,   3,   0,   0, 0,   1,   0, static_cast<unsigned char>(orientation),
        0,
        0,                   // Orientation
        0,    0,    0,   0,  // no next directory
        'M',  'a',  'k', 'e', 'r', 0};
    // The length is given because the block holds zero bytes, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string Tagged(const char* id, std::size_t idBytes, const std::string& rest) {
    // idBytes counts the zeros inside and after the identifier: 28 characters and the closing zero
    // make 29 for XMP, and "ICC_PROFILE", a zero, the piece's number and the number of pieces make
    // 14.
    return std::string(id, idBytes) + rest;
}

TEST(JpegCoefficients, SegmentsTravelAsTheMetadataPolicySays) {
    const JpegSegment exif{0xE1, ExifSegment(6)};
    const JpegSegment xmp{0xE1, Tagged("http://ns.adobe.com/xap/1.0/", 29, "<x:xmpmeta/>")};
    const JpegSegment icc1{0xE2, Tagged("ICC_PROFILE\0\1\2", 14, std::string(300, 'a'))};
    const JpegSegment icc2{0xE2, Tagged("ICC_PROFILE\0\2\2", 14, std::string(200, 'b'))};
    const JpegSegment mpf{0xE2, Tagged("MPF", 4, "MM\0*")};
    const JpegSegment iptc{0xED, Tagged("Photoshop 3.0", 14, "8BIM")};
    const JpegSegment comment{0xFE, "made by a test"};
    const JpegSegment maker{0xE5, "a maker's own"};
    const std::vector<JpegSegment> all = {exif, xmp, icc1, icc2, mpf, iptc, comment, maker};

    const test::TempDir dir;
    JpegLayout layout;
    ASSERT_TRUE(test::WriteTestJpeg(dir / "cover.jpg", layout, all));
    const JpegCoefficients c = ReadJpegCoefficients(Q(dir / "cover.jpg"));
    // The reader keeps every segment in file order, even those the writer will later drop;
    // choosing is the writer's part.
    ASSERT_EQ(c.Markers.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(c.Markers[i].Code, all[i].Code);
        EXPECT_EQ(c.Markers[i].Data.toStdString(), all[i].Data);
    }
    // With metadata, the MPF segment and the 0xE5 one still stay behind. Without it, the two ICC
    // pieces remain, because the colours depend on them.
    const struct {
        bool Keep;
        std::vector<JpegSegment> Kept;
    } cases[] = {{true, {exif, xmp, icc1, icc2, iptc, comment}}, {false, {icc1, icc2}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Keep);
        WriteJpegCoefficients(c, Q(dir / "out.jpg"), {k.Keep});
        std::vector<JpegMarker> written = ReadJpegCoefficients(Q(dir / "out.jpg")).Markers;
        if (!k.Keep) {
            // The blocks are not turned upright, so the orientation goes along, alone.
            ASSERT_FALSE(written.empty());
            const JpegMarker orientation = written.front();
            // Taken off the front so that the rest can be compared with Kept in order.
            written.erase(written.begin());
            EXPECT_EQ(orientation.Code, 0xE1);
            EXPECT_EQ(orientation.Data.indexOf("Maker"), -1);
            // ExifOrientation is given the block from its byte order mark on, so the six bytes of
            // the identifier are skipped.
            EXPECT_EQ(ExifOrientation(
                          reinterpret_cast<const std::uint8_t*>(orientation.Data.constData()) + 6,
                          orientation.Data.size() - 6),
                      6);
        }
        ASSERT_EQ(written.size(), k.Kept.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].Code, k.Kept[i].Code);
            EXPECT_EQ(written[i].Data.toStdString(), k.Kept[i].Data);
        }
        const CoverPicture a = DecodeJpegFile(Q(dir / "cover.jpg"));
        const CoverPicture b = DecodeJpegFile(Q(dir / "out.jpg"));
        EXPECT_TRUE(a.Bitmap == b.Bitmap);  // both turned upright
        EXPECT_EQ(a.Extras.IccProfile, b.Extras.IccProfile);
        // 300 and 200 bytes: the two pieces joined in order, without their 14-byte heads.
        EXPECT_EQ(b.Extras.IccProfile.size(), 500);
    }
}

TEST(JpegCoefficients, AnUprightCoverLeavesNoExifBehindItWithoutMetadata) {
    const test::TempDir dir;
    ASSERT_TRUE(test::WriteTestJpeg(dir / "cover.jpg", {}, {{0xE1, ExifSegment(1)}}));
    // No metadata choice is passed, so this also holds the writer's default to leaving metadata
    // out. Orientation 1 is already upright and needs no EXIF block to carry it, and the maker's
    // name must not bring one along.
    WriteJpegCoefficients(ReadJpegCoefficients(Q(dir / "cover.jpg")), Q(dir / "out.jpg"));
    EXPECT_TRUE(ReadJpegCoefficients(Q(dir / "out.jpg")).Markers.empty());
}

// The frame header's marker of a file made by WriteTestJpeg, and where it lies.
std::size_t FrameAt(const Bytes& b) {
    // Starts after the two bytes of the start marker. The bound leaves room for the height and
    // width that BadFiles overwrites, which reach up to i + 8. This is a plain search for the two
    // bytes and does not follow segment lengths, so it suits files without own segments in front
    // of the frame.
    for (std::size_t i = 2; i + 9 < b.size(); ++i) {
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) return i;
    }
    ADD_FAILURE() << "no frame header";
    // ADD_FAILURE does not stop the test, so a value is still returned.
    return 0;
}

struct BadFile {
    std::string Name;
    Bytes Content;
    std::string Reason;  // part of the message; empty for any
};

std::vector<BadFile> BadFiles(const test::TempDir& dir) {
    JpegLayout baseline, progressive, arithmetic;
    progressive.Progressive = true;
    arithmetic.Arithmetic = true;
    EXPECT_TRUE(test::WriteTestJpeg(dir / "b.jpg", baseline));
    EXPECT_TRUE(test::WriteTestJpeg(dir / "p.jpg", progressive));
    EXPECT_TRUE(test::WriteTestJpeg(dir / "a.jpg", arithmetic));
    const Bytes b = test::ReadFileBytes(dir / "b.jpg");
    const Bytes p = test::ReadFileBytes(dir / "p.jpg");
    Bytes lossless = b, huge = b;
    // 0xC3 marks a lossless frame. Nothing else changes, so the marker alone must lead to the
    // refusal.
    lossless[FrameAt(b) + 1] = 0xC3;
    // After the marker come two bytes of length and one of precision, which puts the height at 5
    // and the width at 7. The scan data stay those of the small picture.
    for (std::size_t at : {FrameAt(b) + 5, FrameAt(b) + 7}) {
        huge[at] = 0xFD;  // 65000, big-endian
        huge[at + 1] = 0xE8;
    }
    // The cut files matter because libjpeg by itself merely warns when data end early and supplies
    // an end marker; the reader has to refuse them, even when just the last byte of the end marker
    // is gone.
    return {
        {"arithmetic.jpg", test::ReadFileBytes(dir / "a.jpg"), "arithmetic-coded"},
        {"lossless.jpg", lossless, "lossless"},
        {"huge.jpg", huge, ""},
        {"empty.jpg", {}, ""},
        {"header_only.jpg", Bytes(b.begin(), b.begin() + 20), ""},
        {"half.jpg", Bytes(b.begin(), b.begin() + b.size() / 2), ""},
        {"last_byte_missing.jpg", Bytes(b.begin(), b.end() - 1), ""},
        {"half_progressive.jpg", Bytes(p.begin(), p.begin() + p.size() / 2), ""},
        {"not_a_jpeg.jpg", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, ""},
    };
}

TEST(JpegCoefficients, RefusesDamagedAndUnsupportedFilesQuietly) {
    const test::TempDir dir;
    for (const BadFile& bad : BadFiles(dir)) {
        SCOPED_TRACE(bad.Name);
        const auto path = dir / bad.Name;
        test::WriteFileBytes(path, bad.Content);
        // libjpeg prints its messages to stderr by default; the capture shows that they reach the
        // caller through the exception instead.
        testing::internal::CaptureStderr();
        std::string message;
        try {
            ReadJpegCoefficients(Q(path));
            // Records the failure without leaving the loop, so the capture is still ended below
            // before the next file starts another.
            ADD_FAILURE() << "read without an error";
        } catch (const PictureError& e) {
            message = e.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The message has to name the file, whatever the reason was.
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(bad.Reason), std::string::npos) << message;
    }
}

TEST(JpegCoefficients, WriterRefusesWhatDoesNotFitAndLeavesTheTargetAlone) {
    const test::TempDir dir;
    ASSERT_TRUE(test::WriteTestJpeg(dir / "cover.jpg", {}));
    const JpegCoefficients good = ReadJpegCoefficients(Q(dir / "cover.jpg"));
    // Each case breaks one rule in a copy of a good structure: block counts against the picture's
    // size and the list's length, steps above 0, one table per slot, valid sampling, the
    // components the colour space needs, and a picture that is not empty.
    const struct {
        const char* Name;
        void (*Spoil)(JpegCoefficients&);
    } cases[] = {
        {"a block too few", [](JpegCoefficients& c) { c.Components[1].Coefficients.resize(64); }},
        {"wider than the picture", [](JpegCoefficients& c) { ++c.Components[0].WidthInBlocks; }},
        {"a quantisation step of 0", [](JpegCoefficients& c) { c.Components[2].Quant[9] = 0; }},
        {"a slot shared by two tables",
         [](JpegCoefficients& c) { c.Components[1].QuantSlot = c.Components[0].QuantSlot; }},
        {"sampling 5", [](JpegCoefficients& c) { c.Components[0].HorizontalSampling = 5; }},
        {"a component missing", [](JpegCoefficients& c) { c.Components.pop_back(); }},
        {"no pixels", [](JpegCoefficients& c) { c.Width = 0; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        JpegCoefficients c = good;
        k.Spoil(c);
        // Input that contradicts itself is the caller's mistake and gives std::invalid_argument;
        // PictureError below is for what goes wrong while encoding or writing. No file may appear,
        // so the check has to come before the target is made.
        EXPECT_THROW(WriteJpegCoefficients(c, Q(dir / "out.jpg")), std::invalid_argument);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.jpg"));
    }
    // What only the encoder finds: a coefficient no Huffman code reaches. The file there stays.
    JpegCoefficients c = good;
    // Index 5 is not the block's first value, and for 8-bit samples such coefficients may take at
    // most 10 bits, up to 1023. 2000 needs 11, which shows up only when the block is encoded.
    c.Components[0].Coefficients[5] = 2000;
    test::WriteFileBytes(dir / "out.jpg", {'o', 'l', 'd'});
    testing::internal::CaptureStderr();
    try {
        WriteJpegCoefficients(c, Q(dir / "out.jpg"));
        ADD_FAILURE() << "written";
    } catch (const PictureError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "out.jpg").string()), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The old bytes must survive a failure halfway through encoding, so the target may not be
    // emptied before the new data are complete.
    EXPECT_EQ(test::ReadFileBytes(dir / "out.jpg"), (Bytes{'o', 'l', 'd'}));
    // The coefficients are good here; the folder that does not exist is the sole cause.
    EXPECT_THROW(WriteJpegCoefficients(good, Q(dir / "no such folder" / "out.jpg")), PictureError);
}

}  // namespace
}  // namespace lumvault
