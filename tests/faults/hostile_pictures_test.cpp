// Small files that claim huge pictures are refused before the memory for the pixels is taken,
// with a message naming the file; among them the inputs the fuzz targets found.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/picture_error.h"
#include "picture/picture_loader.h"
#include "tests/support/hex.h"

namespace lumvault::faults {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// An uncompressed RGB TIFF of one strip whose tags claim width x height pixels.
Bytes ClaimingTiff(std::uint32_t width, std::uint32_t height) {
    struct Tag {
        std::uint16_t Id, Type;
        std::uint32_t Value;
    };
    const std::vector<Tag> tags = {
        {256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, 1},         {262, 3, 2},
        {273, 4, 200},   {277, 3, 3},      {278, 4, height}, {279, 4, width * 3}, {284, 3, 1}};
    Bytes b(260, 0);
    b[0] = b[1] = 'I';
    Put16(b, 2, 42);
    Put32(b, 4, 8);
    Put16(b, 8, static_cast<std::uint32_t>(tags.size()));
    std::size_t at = 10;
    for (const Tag& t : tags) {
        Put16(b, at, t.Id);
        Put16(b, at + 2, t.Type);
        Put32(b, at + 4, 1);
        Put32(b, at + 8, t.Value);
        at += 12;
    }
    return b;
}

// An RLE8 BMP whose pixel data is only the end-of-picture mark.
Bytes ClaimingRleBmp(std::int32_t width, std::int32_t height) {
    Bytes b(14 + 40 + 4 * 256 + 2, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, 14 + 40 + 4 * 256);
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(width));
    Put32(b, 22, static_cast<std::uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, 8);
    Put32(b, 30, 1);  // RLE8
    b[b.size() - 2] = 0;
    b[b.size() - 1] = 1;
    return b;
}

std::string LoadError(const fs::path& path) {
    try {
        LoadCoverPicture(QString::fromStdString(path.string()));
    } catch (const PictureError& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST(HostilePictures, SmallFilesClaimingHugePicturesAreRefusedUpFront) {
    const test::TempDir dir;
    const struct {
        const char* Name;
        Bytes Content;
    } cases[] = {
        {"claims_400_megapixels.tif", ClaimingTiff(20000, 20000)},
        {"claims_100_megapixels.tif", ClaimingTiff(10000, 10000)},
        {"claims_100_megapixels.bmp", ClaimingRleBmp(10000, 10000)},
        {"claims_100_megapixels_top_down.bmp", ClaimingRleBmp(10000, -10000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = dir / c.Name;
        test::WriteFileBytes(path, c.Content);
        const std::string message = LoadError(path);
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find("claims"), std::string::npos) << message;
    }
}

TEST(HostilePictures, ASmallClaimWithinTheFloorStillDecodes) {
    // 3000 x 2000 is within what any file may claim: the blank RLE picture loads.
    const test::TempDir dir;
    const fs::path path = dir / "blank.bmp";
    test::WriteFileBytes(path, ClaimingRleBmp(3000, 2000));
    const QImage picture = LoadCoverPicture(QString::fromStdString(path.string()));
    EXPECT_EQ(picture.width(), 3000);
    EXPECT_EQ(picture.height(), 2000);
}

TEST(HostilePictures, AMetafileClaimingHugeRecordsIsRefused) {
    // Found by fuzz_picture_wmf: a header whose largest record is 3.6 GB made libwmf ask for it.
    const fs::path finding = fs::path(LUMVAULT_TEST_DATA_DIR) / ".." / "fuzz" / "regressions" /
                             "picture_wmf" / "huge_largest_record.wmf";
    ASSERT_TRUE(fs::exists(finding));
    const test::TempDir dir;
    const fs::path path = dir / "finding.wmf";
    fs::copy_file(finding, path);
    const std::string message = LoadError(path);
    EXPECT_NE(message.find("claims records"), std::string::npos) << message;
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
}

}  // namespace
}  // namespace lumvault::faults
