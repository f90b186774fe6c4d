// SPDX-License-Identifier: GPL-2.0-or-later
// Damaged, truncated, oversized and unsupported pictures: each gives a PictureError whose
// message names the file, never a crash, and the libraries print nothing of their own.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "picture/picture_error.h"
#include "picture/picture_loader.h"
#include "picture/tiff/tiff_messages.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Fixture(const char* name) {
    return test::ReadFileBytes(test::TestDataDir() / "pictures" / name);
}

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, static_cast<std::uint16_t>(v));
    Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// The first bytes only; a cut in the middle; all but the last byte.
Bytes Head(const Bytes& b, std::size_t n) {
    return Bytes(b.begin(), b.begin() + std::min(n, b.size()));
}
Bytes Half(const Bytes& b) {
    return Head(b, b.size() / 2);
}
Bytes AllButLast(const Bytes& b) {
    return Head(b, b.size() - 1);
}
Bytes ZeroedStart(Bytes b) {
    std::fill(b.begin(), b.begin() + 8, 0);
    return b;
}

// A JPEG whose frame header claims 65000 x 65000 pixels.
Bytes HugeJpeg() {
    Bytes b = Fixture("jpeg_baseline.jpg");
    for (std::size_t i = 2; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = 0xFD;  // height, big-endian
            b[i + 6] = 0xE8;
            b[i + 7] = 0xFD;  // width
            b[i + 8] = 0xE8;
            return b;
        }
    }
    return {};
}

// A BMP whose info header claims 60000 x 60000 pixels at 24 bits.
Bytes HugeBmp() {
    Bytes b = Fixture("bmp_v3_24.bmp");
    Put32(b, 18, 60000);
    Put32(b, 22, 60000);
    return b;
}

// A minimal little-endian RGB TIFF claiming width x height pixels in one strip of stripBytes
// bytes at offset 200, of which the file holds 16.
Bytes ClaimingTiff(std::uint32_t width, std::uint32_t height, std::uint32_t compression = 1,
                   std::uint32_t stripBytes = 16) {
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const struct {
        std::uint16_t Tag, Type;
        std::uint32_t Value;
    } entries[] = {
        {256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, compression}, {262, 3, 2},
        {273, 4, 200},   {277, 3, 3},      {278, 4, height}, {279, 4, stripBytes},
    };
    b.resize(8 + 2 + sizeof entries / sizeof entries[0] * 12 + 4, 0);
    Put16(b, 8, sizeof entries / sizeof entries[0]);
    std::size_t at = 10;
    for (const auto& e : entries) {
        Put16(b, at, e.Tag);
        Put16(b, at + 2, e.Type);
        Put32(b, at + 4, 1);
        Put32(b, at + 8, e.Value);
        at += 12;
    }
    b.resize(216, 0x55);
    return b;
}

// A lossless WebP whose header claims 16384 x 16384 pixels (fourteen bits each, less one).
Bytes HugeWebp() {
    Bytes b = Fixture("webp_lossless.webp");
    const std::uint32_t bits = b[21] | b[22] << 8 | b[23] << 16 | std::uint32_t{b[24]} << 24;
    Put32(b, 21, (bits & ~0x0FFFFFFFu) | 16383u | 16383u << 14);
    return b;
}

// An EMF whose frame claims a page of 10 x 10 metres.
Bytes HugeEmf() {
    Bytes b = Fixture("drawing.emf");
    Put32(b, 32, 1000000);
    Put32(b, 36, 1000000);
    return b;
}

// A placeable WMF whose box claims 32000 x 32000 units at one unit an inch.
Bytes HugeWmf() {
    Bytes b = Fixture("drawing.wmf");
    Put16(b, 10, 32000);
    Put16(b, 12, 32000);
    Put16(b, 14, 1);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(b[i] | b[i + 1] << 8);
    Put16(b, 20, sum);
    return b;
}

struct BadCase {
    std::string Name;  // the file name, whose extension chooses the reader
    std::function<Bytes()> Content;
    bool QuietLibraries;  // libtiff and libjpeg must print nothing
};

std::vector<BadCase> BadCases() {
    std::vector<BadCase> cases;
    const struct {
        const char* File;
        // Whether the last byte carries picture data. It does not in TIFF (unused directory
        // bytes), PNG (the end chunk's checksum) or RLE (the end mark after the last row).
        bool LastByteMatters;
    } fixtures[] = {
        {"bmp_v3_24.bmp", true},       {"bmp_core_24.bmp", true},   {"bmp_v3_rle8.bmp", false},
        {"bmp_v3_rle4.bmp", false},    {"jpeg_baseline.jpg", true}, {"jpeg_progressive.jpeg", true},
        {"tiff_none.tif", false},      {"tiff_lzw.tiff", false},    {"tiff_zip_tiled.tiff", false},
        {"png_rgb.png", false},        {"drawing.wmf", true},       {"drawing.emf", true},
        {"webp_lossless.webp", false},
    };
    for (const auto& fixture : fixtures) {
        const char* f = fixture.File;
        const std::string name(f);
        const std::string ext = name.substr(name.rfind('.'));
        // Qt's PNG and WebP readers report through qWarning; only libtiff and libjpeg are held
        // quiet.
        const bool quiet = ext != ".png" && ext != ".webp";
        cases.push_back({"half_" + name, [f] { return Half(Fixture(f)); }, quiet});
        cases.push_back({"header_only_" + name, [f] { return Head(Fixture(f), 20); }, quiet});
        cases.push_back({"zeroed_start_" + name, [f] { return ZeroedStart(Fixture(f)); }, quiet});
        cases.push_back({"empty" + ext, [] { return Bytes{}; }, quiet});
        if (fixture.LastByteMatters) {
            cases.push_back(
                {"last_byte_missing_" + name, [f] { return AllButLast(Fixture(f)); }, quiet});
        }
    }
    cases.push_back({"png_named.bmp", [] { return Fixture("png_rgb.png"); }, true});
    cases.push_back({"bmp_named.jpg", [] { return Fixture("bmp_v3_24.bmp"); }, true});
    cases.push_back({"bmp_named.tif", [] { return Fixture("bmp_v3_24.bmp"); }, true});
    cases.push_back({"not_placeable.wmf",
                     [] {
                         const Bytes b = Fixture("drawing.wmf");
                         return Bytes(b.begin() + 22, b.end());
                     },
                     true});
    cases.push_back({"no_unit.wmf",
                     [] {
                         Bytes b = Fixture("drawing.wmf");
                         Put16(b, 14, 0);
                         return b;
                     },
                     true});
    cases.push_back({"emf_named.wmf", [] { return Fixture("drawing.emf"); }, true});
    cases.push_back({"wmf_named.emf", [] { return Fixture("drawing.wmf"); }, true});
    cases.push_back({"huge.jpg", HugeJpeg, true});
    cases.push_back({"huge.bmp", HugeBmp, true});
    cases.push_back({"huge.tiff", [] { return ClaimingTiff(100000, 100000); }, true});
    cases.push_back({"huge_area.tiff", [] { return ClaimingTiff(30000, 30000); }, true});
    cases.push_back({"short_strip.tiff", [] { return ClaimingTiff(100, 100); }, true});
    cases.push_back({"cut_lzw_strip.tiff", [] { return ClaimingTiff(4, 4, 5, 64); }, true});
    cases.push_back({"huge.emf", HugeEmf, true});
    cases.push_back({"huge.webp", HugeWebp, true});
    // Header descriptions that do not lie inside the header: a converter reading them would
    // read past the file (the first found by fuzz_picture_emf).
    for (const auto& [name, chars, at] : {std::tuple{"description_without_length.emf", 0u, 193u},
                                          std::tuple{"description_past_header.emf", 20u, 88u},
                                          std::tuple{"description_in_fields.emf", 2u, 40u},
                                          std::tuple{"description_nowhere.emf", 3u, 0u}}) {
        cases.push_back({name,
                         [chars = chars, at = at] {
                             Bytes b = Fixture("drawing.emf");
                             Put32(b, 60, chars);
                             Put32(b, 64, at);
                             return b;
                         },
                         true});
    }
    cases.push_back({"huge.wmf", HugeWmf, true});
    cases.push_back({"unsupported.gif", [] { return Fixture("png_rgb.png"); }, true});
    cases.push_back({"no_extension", [] { return Fixture("bmp_v3_24.bmp"); }, true});
    return cases;
}

TEST(LoadCoverPicture, RefusesBadFilesWithAMessageNamingTheFile) {
    const test::TempDir dir;
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.Name);
        const auto path = dir / c.Name;
        const Bytes content = c.Content();
        test::WriteFileBytes(path, content);
        const QString qpath = QString::fromStdString(path.string());
        if (c.QuietLibraries) testing::internal::CaptureStderr();
        std::string message;
        try {
            LoadCoverPicture(qpath);
            ADD_FAILURE() << "loaded without an error";
        } catch (const PictureError& e) {
            message = e.what();
        }
        if (c.QuietLibraries) {
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        }
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        // libtiff's "no row yet", printed as a number, is no position.
        EXPECT_EQ(message.find("4294967295"), std::string::npos) << message;
    }
}

TEST(TiffMessages, ReadErrorsBeforeTheFirstRowNameNoPosition) {
    const struct {
        const char* Said;
        const char* Shown;
    } cases[] = {
        {"Read error at scanline 4294967295; got 16 bytes, expected 64",
         "Read error; got 16 bytes, expected 64"},
        {"Read error at row 4294967295, col 4294967295, tile 3; got 0 bytes, expected 152",
         "Read error in tile 3; got 0 bytes, expected 152"},
        {"Decoding error at scanline 12", "Decoding error at scanline 12"},
    };
    for (const auto& c : cases) {
        TiffMessages messages(QStringLiteral("x.tif"));
        messages.Add(true, QString::fromUtf8(c.Said));
        EXPECT_EQ(messages.Text().toStdString(), c.Shown);
    }
}

TEST(LoadCoverPicture, NamesAMissingFile) {
    const test::TempDir dir;
    for (const char* name : {"missing.bmp", "missing.jpg", "missing.tiff", "missing.png",
                             "missing.webp", "missing.wmf", "missing.emf"}) {
        const std::string path = (dir / name).string();
        try {
            LoadCoverPicture(QString::fromStdString(path));
            ADD_FAILURE() << name << " loaded";
        } catch (const PictureError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

TEST(LoadCoverPicture, TiffOpenFailureKeepsItsText) {
    const test::TempDir dir;
    const std::string path = (dir / "missing.tif").string();
    try {
        LoadCoverPicture(QString::fromStdString(path));
        FAIL() << "loaded";
    } catch (const PictureError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to open file '" + path + "'", 0), 0u)
            << e.what();
    }
}

}  // namespace
}  // namespace lumvault
