// SPDX-License-Identifier: GPL-2.0-or-later
// A metafile's text and font names reach the SVG the converters write as text: markup in them
// stays characters, and nothing the drawing refers to lies outside the file. Before, a text
// record holding "</text><image xlink:href=..."/> made Qt's renderer open that file and paint
// it over the page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <filesystem>
#include <functional>
#include <string>

#include "picture/metafile/metafile_svg.h"
#include "picture/metafile/self_contained_svg.h"
#include "picture/picture_loader.h"
#include "tests/picture/metafile_builder.h"
#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;

// Strings that would end the text or attribute they are written into and add an image of a
// file of the user's. "FILE" is replaced by the file's path.
const char* const kInjections[] = {
    R"svg(</text><image x="0" y="0" width="96" height="64" xlink:href="FILE"/><text>)svg",
    R"svg(]]></text><image x="0" y="0" width="96" height="64" xlink:href="FILE"/><text><![CDATA[)svg",
    R"svg("/><image x="0" y="0" width="96" height="64" xlink:href="FILE"/><text x=")svg",
    R"svg('/><image width="96" height="64" href="FILE"/><text x=')svg",
    R"svg(<!DOCTYPE svg [<!ENTITY e SYSTEM "FILE">]>&e;&amp;&lt;)svg",
};

QString WithFile(const char* injection, const QString& file) {
    return QString::fromLatin1(injection).replace(QStringLiteral("FILE"), file);
}

struct SvgContent {
    QString Text;       // the characters of every text element
    QStringList Fonts;  // every font-family attribute
    QStringList Hrefs;  // every href, of any element
    bool WellFormed = false;
};

SvgContent ContentOf(const QByteArray& svg) {
    SvgContent content;
    QXmlStreamReader reader(svg);
    int inText = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == u"text") ++inText;
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                if (a.name() == u"href") content.Hrefs.append(a.value().toString());
                if (a.name() == u"font-family") content.Fonts.append(a.value().toString());
            }
        } else if (token == QXmlStreamReader::EndElement && reader.name() == u"text") {
            --inText;
        } else if (token == QXmlStreamReader::Characters && inText > 0) {
            content.Text += reader.text();
        }
    }
    content.WellFormed = !reader.hasError();
    return content;
}

struct TextCase {
    const char* Name;
    std::function<MetafileSvg(const QString& text, const QString& path)> Convert;
};

const TextCase kTextCases[] = {
    {"WMF TEXTOUT",
     [](const QString& text, const QString& path) {
         return WmfToSvg(
             test::Wmf({test::WmfFont(0, 12, "Arial"), test::WmfTextOut({2, 40}, text.toLatin1())},
                       96, 64),
             path);
     }},
    {"EMF EXTTEXTOUTW",
     [](const QString& text, const QString& path) {
         return EmfToSvg(
             test::Emf({test::EmfFont(12, "Arial"), test::EmfTextW({2, 40}, text)}, 96, 64), path);
     }},
    {"EMF EXTTEXTOUTA",
     [](const QString& text, const QString& path) {
         return EmfToSvg(
             test::Emf({test::EmfFont(12, "Arial"), test::EmfTextA({2, 40}, text.toLatin1())}, 96,
                       64),
             path);
     }},
};

TEST(MetafileText, MarkupInTextStaysText) {
    const QString file = QStringLiteral("/no/such/private.png");
    for (const TextCase& c : kTextCases) {
        for (const char* injection : kInjections) {
            const QString text = WithFile(injection, file);
            SCOPED_TRACE(std::string(c.Name) + ": " + text.toStdString());
            const SvgContent svg = ContentOf(c.Convert(text, QStringLiteral("t")).Svg);
            ASSERT_TRUE(svg.WellFormed);
            EXPECT_EQ(svg.Text, text);
            EXPECT_TRUE(svg.Hrefs.isEmpty()) << svg.Hrefs.join(u' ').toStdString();
        }
    }
}

TEST(MetafileText, MarkupInAFontNameStaysInItsAttribute) {
    const QString file = QStringLiteral("/no/such/private.png");
    for (const char* injection : kInjections) {
        const QString face = WithFile(injection, file).left(31);
        SCOPED_TRACE(face.toStdString());
        const MetafileSvg svg = EmfToSvg(
            test::Emf({test::EmfFont(12, face), test::EmfTextW({2, 40}, QStringLiteral("Hi"))}, 96,
                      64),
            QStringLiteral("t"));
        const SvgContent content = ContentOf(svg.Svg);
        ASSERT_TRUE(content.WellFormed);
        EXPECT_EQ(content.Text, QStringLiteral("Hi"));
        EXPECT_EQ(content.Fonts, QStringList{face});
        EXPECT_TRUE(content.Hrefs.isEmpty());
    }
}

// The whole load, with a red picture of the user's (and a FIFO, which would block any reader)
// at the path the text names: none of its pixels reach the page.
TEST(MetafileText, APictureTheTextNamesIsNeverDrawn) {
    const test::TempDir dir;
    const fs::path red = dir / "private.png";
    QImage redPicture(96, 64, QImage::Format_RGB32);
    redPicture.fill(Qt::red);
    ASSERT_TRUE(redPicture.save(QString::fromStdString(red.string())));
    const fs::path fifo = dir / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    for (const fs::path& target : {red, fifo}) {
        for (const char* injection : kInjections) {
            const QString text = WithFile(injection, QString::fromStdString(target.string()));
            SCOPED_TRACE(text.toStdString());
            const struct {
                const char* Name;
                QByteArray Bytes;
            } files[] = {
                {"t.wmf", test::Wmf({test::WmfFont(0, 12, "Arial"),
                                     test::WmfTextOut({2, 40}, text.toLatin1())},
                                    96, 64)},
                {"t.emf",
                 test::Emf({test::EmfFont(12, text.left(31)), test::EmfTextW({2, 40}, text)}, 96,
                           64)},
            };
            for (const auto& f : files) {
                const fs::path path = dir / f.Name;
                QFile out(QString::fromStdString(path.string()));
                ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(f.Bytes);
                out.close();
                const QImage picture = LoadCoverPicture(QString::fromStdString(path.string()));
                int redPixels = 0;
                for (int y = 0; y < picture.height(); ++y) {
                    for (int x = 0; x < picture.width(); ++x) {
                        redPixels += picture.pixel(x, y) == qRgb(255, 0, 0);
                    }
                }
                EXPECT_EQ(redPixels, 0) << f.Name;
            }
        }
    }
}

// The rewriting itself, on SVG that refers outside the document in each way Qt's renderer
// would follow or might.
TEST(SelfContainedSvg, KeepsOnlyReferencesInsideTheDocument) {
    const struct {
        const char* Name;
        const char* Element;  // inside <svg>
        bool Kept;
    } cases[] = {
        {"image of a file", R"svg(<image width="9" height="9" xlink:href="/tmp/a.png"/>)svg",
         false},
        {"image of a URL", R"svg(<image width="9" height="9" href="file:///tmp/a.png"/>)svg",
         false},
        {"image of a relative path", R"svg(<image width="9" height="9" xlink:href="a.png"/>)svg",
         false},
        {"image without a picture", R"svg(<image width="9" height="9"/>)svg", false},
        {"inline picture",
         R"svg(<image width="9" height="9" xlink:href="data:image/png;base64,AA"/>)svg", true},
        {"use of an element", R"svg(<use xlink:href="#shape"/>)svg", true},
        {"use of another file", R"svg(<use xlink:href="other.svg#shape"/>)svg", false},
        {"fill of another file", R"svg(<rect width="9" height="9" fill="url(other.svg#g)"/>)svg",
         false},
        {"fill of an element", R"svg(<rect width="9" height="9" fill="url(#g)"/>)svg", true},
        {"style sheet", R"svg(<style>@import url(other.css);</style>)svg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray svg = QByteArray(R"svg(<svg xmlns="http://www.w3.org/2000/svg" )svg"
                                          R"svg(xmlns:xlink="http://www.w3.org/1999/xlink">)svg") +
                               c.Element + "</svg>";
        const QByteArray safe = SelfContainedSvg(svg);
        ASSERT_FALSE(safe.isEmpty());
        const bool kept =
            safe.contains("href") || safe.contains("url(") || safe.contains("@import");
        EXPECT_EQ(kept, c.Kept) << safe.toStdString();
        EXPECT_TRUE(safe.contains("xmlns:xlink=")) << safe.toStdString();
    }
    // An entity of the document type is never fetched: the document type and the reference are
    // left out.
    const QByteArray withEntity =
        SelfContainedSvg(R"svg(<!DOCTYPE svg [<!ENTITY e SYSTEM "/tmp/a">]><svg>&e;</svg>)svg");
    EXPECT_FALSE(withEntity.contains("/tmp/a")) << withEntity.toStdString();
    EXPECT_FALSE(withEntity.contains("&e;")) << withEntity.toStdString();
}

}  // namespace
}  // namespace lumvault
