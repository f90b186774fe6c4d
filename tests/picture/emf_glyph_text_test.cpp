// SPDX-License-Identifier: GPL-2.0-or-later
// libemf2svg converts text given as glyph numbers through fontconfig and then calls FcFini,
// which tears fontconfig down under Qt and can abort the program some drawings later. This
// binary's own FcFini stands in for fontconfig's (the dynamic linker prefers it for every
// library) and counts the calls: loading such a metafile must make none.
#include <gtest/gtest.h>

#include <QString>
#include <atomic>

#include "picture/picture_loader.h"
#include "tests/support/hex.h"

namespace {
std::atomic<int> finiCalls{0};
}  // namespace

extern "C" void FcFini() {
    ++finiCalls;
}

namespace lumvault {
namespace {

TEST(EmfGlyphText, LoadsWithoutShuttingFontconfigDown) {
    const QString path =
        QString::fromStdString((test::TestDataDir() / "pictures" / "glyph_text.emf").string());
    const int before = finiCalls;
    const QImage picture = LoadCoverPicture(path);
    EXPECT_EQ(picture.size(), QSize(96, 64));
    EXPECT_EQ(finiCalls - before, 0);
}

}  // namespace
}  // namespace lumvault
