// SPDX-License-Identifier: GPL-2.0-or-later
// The decoders' bitmap: laid out as Qt lays out its own, and owned like any other QImage.
#include "picture/working_bitmap.h"

#include <gtest/gtest.h>

#include "picture/pixel_rows.h"

namespace lumvault {
namespace {

// Small pictures take Qt's own memory, large ones the huge-page path (the largest with its pages
// faulted in on a second thread); odd widths pad their rows.
TEST(NewWorkingBitmap, MatchesQtsLayoutAndOwnsItsPixels) {
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {5, 3}, {1001, 700}, {2001, 1000}, {3001, 2000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        QImage bitmap = NewWorkingBitmap(size.width, size.height);
        const QImage qt(size.width, size.height, QImage::Format_RGB888);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
        EXPECT_EQ(bitmap.size(), qt.size());
        EXPECT_EQ(bitmap.bytesPerLine(), qt.bytesPerLine());

        bitmap.fill(Qt::white);
        const QImage copy = bitmap;
        const PixelRows rows = RowsOf(bitmap);
        const int last = size.width - 1;
        rows.Data[rows.Stride * (size.height - 1) + 3 * last] = 0x12;
        EXPECT_EQ(bitmap.pixel(last, size.height - 1), qRgb(0x12, 0xFF, 0xFF));
        EXPECT_EQ(copy.pixel(last, size.height - 1), qRgb(0xFF, 0xFF, 0xFF));
    }
}

TEST(NewWorkingBitmap, EmptySizesGiveANullImage) {
    EXPECT_TRUE(NewWorkingBitmap(0, 10).isNull());
    EXPECT_TRUE(NewWorkingBitmap(10, 0).isNull());
    EXPECT_TRUE(NewWorkingBitmap(-1, -1).isNull());
}

}  // namespace
}  // namespace lumvault
