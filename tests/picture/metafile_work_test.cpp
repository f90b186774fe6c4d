// SPDX-License-Identifier: GPL-2.0-or-later
// Metafiles of a few kilobytes that ask Qt's painter for minutes of work (a polygon whose
// hundreds of edges cross every row of the page, thousands of shapes each covering the whole
// page) are refused before drawing, by an estimate of that work; drawings of the same size
// that ask for little still load.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/picture_error.h"
#include "picture/picture_loader.h"
#include "tests/picture/metafile_builder.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;

constexpr int kSide = 4000;

// corners points that run from the top of the page to its bottom and back, across its width.
std::vector<QPoint> ZigZag(int corners, int width) {
    std::vector<QPoint> points;
    for (int i = 0; i < corners; ++i) {
        points.emplace_back(i * width / corners, i % 2 == 0 ? 0 : kSide - 1);
    }
    return points;
}

template <typename Make>
std::vector<QByteArray> Repeated(int times, Make make) {
    std::vector<QByteArray> records;
    for (int i = 0; i < times; ++i) records.push_back(make(i));
    return records;
}

std::vector<QByteArray> Join(std::vector<QByteArray> first, const std::vector<QByteArray>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

struct WorkCase {
    const char* Name;
    QByteArray Bytes;
    bool Refused;
};

std::vector<WorkCase> Cases() {
    const QRect page(0, 0, kSide, kSide);
    const std::vector<QByteArray> wmfPaint = {test::WmfPen(0, 0, 1), test::WmfBrush(1, 0x0000FF)};
    const std::vector<QByteArray> emfPaint = {test::EmfPen(0, 1), test::EmfBrush(0x0000FF)};
    return {
        {"wmf_zigzag_500.wmf",
         test::Wmf(Join(wmfPaint, {test::WmfPolygon(ZigZag(500, kSide))}), kSide, kSide), true},
        {"wmf_zigzag_100.wmf",
         test::Wmf(Join(wmfPaint, {test::WmfPolygon(ZigZag(100, kSide))}), kSide, kSide), true},
        {"wmf_7000_rectangles.wmf",
         test::Wmf(Join(wmfPaint, Repeated(7000, [&](int) { return test::WmfRectangle(page); })),
                   kSide, kSide),
         true},
        {"wmf_3000_ellipses.wmf",
         test::Wmf(Join(wmfPaint, Repeated(3000, [&](int) { return test::WmfEllipse(page); })),
                   kSide, kSide),
         true},
        {"emf_zigzag_500.emf",
         test::Emf(Join(emfPaint, {test::EmfPolygon(ZigZag(500, kSide))}), kSide, kSide), true},
        {"emf_4000_rectangles.emf",
         test::Emf(Join(emfPaint, Repeated(4000, [&](int) { return test::EmfRectangle(page); })),
                   kSide, kSide),
         true},
        // As many records, each drawing little: a grid of small squares, and a many-cornered
        // polygon whose edges cross each row only twice.
        {"wmf_7000_small_rectangles.wmf",
         test::Wmf(Join(wmfPaint, Repeated(7000,
                                           [](int i) {
                                               return test::WmfRectangle(
                                                   QRect(i % 100 * 40, i / 100 * 40, 30, 30));
                                           })),
                   kSide, kSide),
         false},
        {"emf_round_polygon.emf",
         test::Emf(Join(emfPaint, {test::EmfPolygon([] {
                            std::vector<QPoint> points;
                            for (int i = 0; i < 2000; ++i) {
                                const double a = 6.283185307 * i / 2000;
                                points.emplace_back(kSide / 2 + int(1900 * std::cos(a)),
                                                    kSide / 2 + int(1900 * std::sin(a)));
                            }
                            return points;
                        }())}),
                   kSide, kSide),
         false},
    };
}

// Writes the metafile to path and loads it: the error, or "" when it loaded as a square page of
// side pixels.
std::string LoadError(const fs::path& path, const QByteArray& bytes, int side) {
    QFile out(QString::fromStdString(path.string()));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    try {
        const QImage picture = LoadCoverPicture(QString::fromStdString(path.string()));
        EXPECT_EQ(picture.size(), QSize(side, side));
    } catch (const PictureError& e) {
        return e.what();
    }
    return "";
}

TEST(MetafileWork, DrawingsThatAskForMinutesAreRefusedBeforeDrawing) {
    const test::TempDir dir;
    for (const WorkCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        ASSERT_LT(c.Bytes.size(), 100 * 1024);
        const fs::path path = dir / c.Name;
        const std::string error = LoadError(path, c.Bytes, kSide);
        if (c.Refused) {
            EXPECT_NE(error.find("far more work"), std::string::npos) << error;
            EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }
    }
}

// A drawing's page does not grow with its bytes: a small file may fill a large frame, up to a
// fixed number of pixels that keeps the page within the memory of hostile input.
TEST(MetafileWork, APageIsBoundedByItsPixelsNotByTheFilesBytes) {
    const test::TempDir dir;
    const struct {
        const char* Name;
        QByteArray Bytes;
        int Side;
        bool Loads;
    } cases[] = {
        {"frame_4097.emf", test::Emf({test::EmfRectangle(QRect(10, 10, 100, 100))}, 4097, 4097),
         4097, true},
        {"page_4097.wmf", test::Wmf({test::WmfRectangle(QRect(10, 10, 100, 100))}, 4097, 4097),
         4097, true},
        {"frame_5001.emf", test::Emf({}, 5001, 5001), 5001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LT(c.Bytes.size(), 16 * 1024);
        const std::string error = LoadError(dir / c.Name, c.Bytes, c.Side);
        if (c.Loads) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find("megapixels a drawing's page may have"), std::string::npos)
                << error;
        }
    }
}

}  // namespace
}  // namespace lumvault
