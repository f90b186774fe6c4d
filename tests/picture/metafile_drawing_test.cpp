// SPDX-License-Identifier: GPL-2.0-or-later
// Metafiles whose drawing and page disagree in shape: the drawing keeps its own.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <filesystem>

#include "picture/picture_loader.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;

// Found by fuzz_picture_emf: a 232-byte EMF whose physical frame is 257 times taller, for its
// width, than its device extent. Stretched to fill the page, its one triangle was stroked with a
// pen 257 times taller than wide, which took seconds. The drawing keeps its own shape, centred.
TEST(HostilePictures, AMetafileIsDrawnInItsOwnShape) {
    const fs::path finding = test::TestDataDir() / ".." / "fuzz" / "regressions" / "picture_emf" /
                             "frame_and_extent_of_different_shapes.emf";
    ASSERT_TRUE(fs::exists(finding));
    const QImage picture = LoadCoverPicture(QString::fromStdString(finding.string()));
    ASSERT_EQ(picture.width(), 96);
    ASSERT_EQ(picture.height(), 16371);
    const auto isWhite = [&](int x, int y) { return picture.pixel(x, y) == qRgb(255, 255, 255); };
    int darkRows = 0;
    for (int y = 0; y < picture.height(); ++y) {
        bool dark = false;
        for (int x = 0; x < picture.width() && !dark; ++x) dark = !isWhite(x, y);
        darkRows += dark;
    }
    // Only the band of the drawing's own height, in the middle, carries it.
    EXPECT_GT(darkRows, 0);
    EXPECT_LE(darkRows, 66);
    EXPECT_TRUE(isWhite(70, 0));
    EXPECT_TRUE(isWhite(70, picture.height() - 1));
}

}  // namespace
}  // namespace lumvault
