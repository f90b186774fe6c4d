// SPDX-License-Identifier: GPL-2.0-or-later
// The working bitmap as plain rows for the pixel bit carrier.
#include "picture/pixel_rows.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lumvault {
namespace {

TEST(RowsOf, DescribesTheRowsOfA24BitPicture) {
    QImage picture(5, 3, QImage::Format_RGB888);
    picture.fill(Qt::black);
    const PixelRows rows = RowsOf(picture);
    EXPECT_EQ(rows.Data, picture.constBits());
    EXPECT_EQ(rows.Stride, picture.bytesPerLine());
    EXPECT_GE(rows.Stride, 15);
    EXPECT_EQ(rows.Width, 5);
    EXPECT_EQ(rows.Height, 3);
    rows.Data[rows.Stride * 2 + 3 * 4] = 0xAB;  // red of the last pixel
    EXPECT_EQ(picture.pixel(4, 2), qRgb(0xAB, 0, 0));
}

// Writing through the rows must not reach a copy that shares the pixels.
TEST(RowsOf, WritableRowsBelongToThePictureAlone) {
    QImage picture(4, 4, QImage::Format_RGB888);
    picture.fill(Qt::white);
    const QImage copy = picture;
    const PixelRows rows = RowsOf(picture);
    rows.Data[0] = 0;
    EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 255, 255));
}

TEST(RowsOf, ReadOnlyRowsShareThePixels) {
    QImage picture(4, 4, QImage::Format_RGB888);
    const QImage copy = picture;
    const ConstPixelRows rows = RowsOf(copy);
    EXPECT_EQ(rows.Data, picture.constBits());
    EXPECT_EQ(rows.Width, 4);
}

TEST(RowsOf, RefusesOtherFormats) {
    QImage picture(4, 4, QImage::Format_RGB32);
    EXPECT_THROW(RowsOf(picture), std::invalid_argument);
    EXPECT_THROW(RowsOf(static_cast<const QImage&>(picture)), std::invalid_argument);
    const QImage empty;
    EXPECT_EQ(RowsOf(empty).Width, 0);
    EXPECT_EQ(RowsOf(empty).Data, nullptr);
}

}  // namespace
}  // namespace lumvault
