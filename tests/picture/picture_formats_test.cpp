// SPDX-License-Identifier: GPL-2.0-or-later
// The format table: what every row promises, and the lists and messages derived from it.
#include "picture/picture_formats.h"

#include <gtest/gtest.h>

#include <QSet>
#include <filesystem>

#include "picture/picture_loader.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

TEST(PictureFormats, EveryRowIsWellFormed) {
    // One set serves all rows, so an extension repeated within a row is caught as well as one
    // shared by two formats.
    QSet<QString> seen;
    for (const PictureFormat& format : PictureFormats()) {
        const std::string name(format.Name);
        EXPECT_FALSE(format.Extensions.isEmpty()) << name;
        for (const QString& extension : format.Extensions) {
            EXPECT_TRUE(extension.startsWith(u'.')) << name;
            EXPECT_EQ(extension, extension.toLower()) << name;
            EXPECT_FALSE(seen.contains(extension))
                << "two formats claim " << extension.toStdString();
            seen.insert(extension);
        }
        // Hidden bits survive only lossless pixels.
        if (format.Save != nullptr) {
            // Lossless is required only of rows that can save; a lossless format without a writer
            // passes.
            EXPECT_TRUE(format.Lossless) << name;
        }
        // Only a format that is written keeps anything of the cover.
        if (format.KeepsExtras) {
            EXPECT_NE(format.Save, nullptr) << name;
        }
        // Addresses are compared, so the lookup must return the table's own row and not a copy.
        // Two rows of the same name would fail too, since one name can lead to only one of them.
        EXPECT_EQ(PictureFormatNamed(format.Name), &format) << name;
    }
}

// Every loadable format is fuzzed from a seed corpus of its own.
TEST(PictureFormats, EveryLoadableFormatHasAFuzzCorpus) {
    // The corpus is found relative to the test data folder: a fuzz folder beside it, with one
    // folder a format, such as picture_bmp for the row named bmp.
    const std::filesystem::path corpus = test::TestDataDir().parent_path() / "fuzz" / "corpus";
    for (const PictureFormat& format : PictureFormats()) {
        if (format.Load == nullptr) continue;
        const std::string folder = "picture_" + std::string(format.Name);
        EXPECT_TRUE(std::filesystem::is_directory(corpus / folder)) << folder;
    }
}

TEST(PictureFormats, PathsSelectTheirFormatInAnyLetterCase) {
    const struct {
        const char* Path;
        const char* Format;  // null: none
    } cases[] = {
        {"a.bmp", "bmp"},   {"A.JPG", "jpeg"},  {"b.jpeg", "jpeg"}, {"c.TIF", "tiff"},
        {"d.tiff", "tiff"}, {"e.Png", "png"},   {"f.wmf", "wmf"},   {"g.EMF", "emf"},
        {"h.WebP", "webp"}, {"h.gif", nullptr}, {"noext", nullptr}, {"dir.bmp/x", nullptr},
    };
    for (const auto& c : cases) {
        const PictureFormat* format = PictureFormatOfPath(QString::fromLatin1(c.Path));
        if (c.Format == nullptr) {
            EXPECT_EQ(format, nullptr) << c.Path;
        } else {
            // ASSERT rather than EXPECT, because the next check reads through the pointer.
            ASSERT_NE(format, nullptr) << c.Path;
            EXPECT_EQ(format->Name, c.Format) << c.Path;
        }
    }
}

// The lists follow the order of the table's rows and of the extensions within each row, so moving
// or adding a format changes these strings. JPEG, WMF and EMF are loadable but absent from the
// savable list.
TEST(PictureFormats, DerivedListsKeepTheirOrder) {
    EXPECT_EQ(LoadableFormatNames(), QStringLiteral("BMP, JPEG, TIFF, PNG, WEBP, WMF and EMF"));
    EXPECT_EQ(SavableExtensions(), QStringLiteral(".bmp, .tif, .tiff, .png or .webp"));
    EXPECT_EQ(LoadablePatterns().join(u' '),
              QStringLiteral("*.bmp *.jpg *.jpeg *.tif *.tiff *.png *.webp *.wmf *.emf"));
}

}  // namespace
}  // namespace lumvault
