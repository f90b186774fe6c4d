// SPDX-License-Identifier: GPL-2.0-or-later
// Every registered cipher in every file mode carries a real file through a picture: hidden with
// a password, saved losslessly, loaded again, revealed and compared byte for byte.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "container/hidden_file.h"
#include "crypto/cipher_registry.h"
#include "picture/picture_loader.h"
#include "picture/picture_saver.h"
#include "picture/pixel_rows.h"
#include "tests/integration/gui_application.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

using test::EnsureApplication;

// Runs when GoogleTest expands the suite's parameters, before a test body starts, so the catalogue
// must be registered here or the list could come out empty.
std::vector<const CipherClass*> RegisteredClasses() {
    RegisterCatalogue();
    std::vector<const CipherClass*> classes;
    for (const auto& entry : CipherEntries()) classes.push_back(entry.Class);
    return classes;
}

// The largest channel values are 2 * 127 = 254, 3 * 79 = 237 and 127 for x ^ y, so no channel
// wraps.
QImage Cover() {
    QImage image(128, 80, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 3, (x ^ y) & 0xFF));
    }
    return image;
}

// The parameter is a pointer into the registry's classes, which must outlive the tests.
class CipherMatrix : public ::testing::TestWithParam<const CipherClass*> {};

TEST_P(CipherMatrix, HideSaveLoadRevealInEveryMode) {
    EnsureApplication();
    const CipherClass& cls = *GetParam();
    const auto n = static_cast<std::size_t>(cls.Sizes.BlockBytes);
    const char* extensions[] = {"bmp", "tif", "png"};
    const TCipherMode modes[] = {TCipherMode::cmCTS, TCipherMode::cmCBC, TCipherMode::cmCFB,
                                 TCipherMode::cmOFB, TCipherMode::cmECB};
    test::TempDir dir;
    int round = 0;
    for (TCipherMode mode : modes) {
        // With 16-byte blocks the sizes are 163, which leaves 3 bytes over, and 320, which is
        // exactly 20 blocks.
        for (std::size_t size : {10 * n + 3, 20 * n}) {
            SCOPED_TRACE(std::string(cls.ClassName) + " mode " + std::to_string(int(mode)) +
                         " size " + std::to_string(size));
            const auto plain = test::SeededBytes(size, static_cast<std::uint32_t>(size + round));
            const auto file = dir / ("plain" + std::to_string(round) + ".dat");
            test::WriteFileBytes(file, plain);

            // The same settings serve both directions: the embedding takes its seed from them, and
            // finding and decoding are given them again.
            ContainerSettings settings;
            settings.CipherName = cls.ClassName;
            settings.Mode = mode;
            TCipherManager hider;
            const PreparedContainer prepared =
                PrepareContainer(file.string(), "pass word", settings, hider);
            ASSERT_EQ(hider.CurrentClass().ClassName, std::string(cls.ClassName));

            QImage picture = Cover();
            // A fatal check, so a container larger than the picture's capacity ends the test
            // before embedding starts.
            ASSERT_LE(static_cast<std::int64_t>(prepared.Bytes.size()),
                      HideCapacity(picture.width(), picture.height()));
            EmbedContainer(RowsOf(picture), prepared.Bytes.data(), prepared.Bytes.size(),
                           settings.Seed);
            // Five modes by two sizes give ten rounds; the format changes each round, so within
            // six rounds both sizes have met bmp, tif and png.
            const QString saved = QString::fromStdString(
                (dir / ("hidden" + std::to_string(round) + "." + extensions[round % 3])).string());
            SavePictureByExtension(picture, saved, TiffCompression::Lzw);
            ++round;

            const QImage loaded = LoadCoverPicture(saved);
            // A fresh manager, so revealing depends on the password and settings and not on state
            // left in the hider.
            TCipherManager revealer;
            const auto found = FindContainer(RowsOf(loaded), settings);
            // Must stop the test here, since dereferencing an empty result below would be
            // undefined.
            ASSERT_TRUE(found.has_value());
            const DecodedFile decoded = DecodeContainer(*found, "pass word", settings, revealer);
            EXPECT_EQ(decoded.Check, CheckResult::Verified);
            ASSERT_EQ(decoded.Plain, plain);
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
std::string ClassNameOf(const ::testing::TestParamInfo<const CipherClass*>& info) {
    return info.param->ClassName;
}

INSTANTIATE_TEST_SUITE_P(Registry, CipherMatrix, ::testing::ValuesIn(RegisteredClasses()),
                         ClassNameOf);

}  // namespace
}  // namespace lumvault
