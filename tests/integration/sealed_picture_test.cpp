// SPDX-License-Identifier: GPL-2.0-or-later
// Sealed pictures saved in every lossless kind and loaded again give the file back exactly, with
// its full Unicode name and its time; a changed carried bit in a saved picture finds nothing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <random>
#include <utility>

#include "container/sealed/sealed_adaptive.h"
#include "container/sealed/sealed_container.h"
#include "container/sealed/sealed_layout.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "picture/pixel_rows.h"
#include "tests/integration/gui_application.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::EnsureApplication;

QImage NoiseCover(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    std::mt19937 generator(5);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.scanLine(y);
        for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<std::uint8_t>(generator());
    }
    return image;
}

// One password derivation for the whole test: the picture is sealed with a known salt and the
// keys from it, and each saved copy is opened with those keys once its salt is read back.
TEST(SealedPicture, RoundTripsThroughEveryLosslessKind) {
    EnsureApplication();
    test::TempDir dir;
    const std::string password = "das Passwort";
    const SealedSalt salt = RandomSealedSalt();
    const SealedKeys keys = DeriveSealedKeys(password, salt);
    const std::string name = "Ünïcödé – 日本語 😀 report.final.txt";
    const auto file = test::SeededBytes(70000, 6);  // two file messages
    QImage picture = NoiseCover(800, 600);
    SealFileWithKeys(RowsOf(picture), SealedInput{name, 1600000000, 987654321, file}, salt, keys);

    struct Kind {
        const char* fileName;
        TiffCompression compression;
    };
    for (const Kind kind :
         {Kind{"sealed.png", TiffCompression::Lzw}, Kind{"sealed.bmp", TiffCompression::Lzw},
          Kind{"lzw.tif", TiffCompression::Lzw}, Kind{"deflate.tif", TiffCompression::Deflate},
          Kind{"adobe.tif", TiffCompression::AdobeDeflate},
          Kind{"pixarlog.tiff", TiffCompression::PixarLog}}) {
        SCOPED_TRACE(kind.fileName);
        const QString path = QString::fromStdString((dir / kind.fileName).string());
        SavePictureByExtension(picture, path, kind.compression);
        const QImage loaded = LoadCoverPicture(path);
        ASSERT_EQ(loaded.size(), picture.size());
        EXPECT_EQ(ReadSealedSalt(RowsOf(loaded)), salt);
        const auto found = OpenSealedFileWithKeys(RowsOf(loaded), keys);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Bytes, file);
        EXPECT_EQ(found->Info.Name, name);
        EXPECT_EQ(found->Info.ModifiedSeconds, 1600000000);
        EXPECT_EQ(found->Info.ModifiedNanoseconds, 987654321u);

        // The last coded sample changed in the loaded picture: nothing is found.
        QImage changed = loaded.convertToFormat(QImage::Format_RGB888);
        const SealedSaltPositions saltPositions(SampleCount(800, 600));
        const SealedDataPositions data(keys.Position, saltPositions);
        const std::uint64_t bits = 8 * SealedStreamBytes(file.size());
        *SampleByte(RowsOf(changed),
                    data(kRateFieldSamples + bits * CodeWidth(bits, data.Bits()) - 1)) ^= 1;
        EXPECT_FALSE(OpenSealedFileWithKeys(RowsOf(std::as_const(changed)), keys));
    }
}

}  // namespace
}  // namespace lumvault
