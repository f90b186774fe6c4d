#include "picture/metafile_reader.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "picture/emf_for_converter.h"
#include "picture/metafile_check.h"
#include "picture/picture_error.h"
#include "picture/picture_limits.h"
#include "picture/working_format.h"

namespace lumvault {
namespace {

// Metafiles are device-independent; 96 dots per inch is the usual screen resolution.
constexpr double kDotsPerInch = 96.0;

[[noreturn]] void Fail(const char* kind, const QString& path, const QString& why) {
    throw PictureError(
        QStringLiteral("Cannot read %1 picture '%2': %3").arg(QLatin1String(kind), path, why));
}

void RequireGuiApplication(const char* kind, const QString& path) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        Fail(kind, path, QStringLiteral("drawing a metafile needs a QGuiApplication"));
    }
}

// Where the drawing goes on the page. The converters draw in the metafile's device extent and
// the page has the size of its physical frame; the two have the same shape in any sound file,
// and the drawing fills the page. A damaged or hostile file can give them very different
// shapes: stretching the drawing by hundreds in one direction only distorts it beyond use and
// makes Qt stroke every line with a pen hundreds of times taller than wide, which took seconds
// for a file of a few hundred bytes. Such a drawing keeps its own shape, centred on the page.
QRectF DrawingArea(const QRectF& drawing, const QSize& page) {
    const QRectF whole(QPointF(0, 0), QSizeF(page));
    if (drawing.width() <= 0 || drawing.height() <= 0) return whole;
    const double sx = page.width() / drawing.width();
    const double sy = page.height() / drawing.height();
    constexpr double kSameShape = 1.01;  // rounding of either size stays well inside this
    if (std::max(sx, sy) <= kSameShape * std::min(sx, sy)) return whole;
    const QSizeF drawn = drawing.size() * std::min(sx, sy);
    return {QPointF((page.width() - drawn.width()) / 2, (page.height() - drawn.height()) / 2),
            drawn};
}

// The page starts white, the colour of paper, as drawings expect.
QImage DrawSvg(const QByteArray& svg, const QSize& size, const char* kind, const QString& path) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) Fail(kind, path, QStringLiteral("the drawing cannot be converted"));
    QImage page(size, QImage::Format_RGB32);
    if (page.isNull()) Fail(kind, path, QStringLiteral("not enough memory for the picture"));
    page.fill(Qt::white);
    QPainter painter(&page);
    const QRectF area = DrawingArea(renderer.viewBoxF(), size);
    // What a metafile draws outside its own bounds is not part of the picture.
    painter.setClipRect(area);
    renderer.render(&painter, area);
    painter.end();
    QImage working = ToWorkingFormat(page);
    if (working.isNull()) Fail(kind, path, QStringLiteral("not enough memory for the picture"));
    return working;
}

QString WmfErrorText(wmf_error_t error) {
    switch (error) {
        case wmf_E_InsMem:
            return QStringLiteral("not enough memory");
        case wmf_E_BadFile:
        case wmf_E_BadFormat:
            return QStringLiteral("the file is damaged");
        case wmf_E_EOF:
            return QStringLiteral("the file is truncated");
        default:
            return QStringLiteral("libwmf cannot convert it (error %1)").arg(error);
    }
}

struct WmfApiDeleter {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};

}  // namespace

QImage RenderWmf(const QByteArray& data, const QString& path) {
    CheckWmfStructure(data, path);
    RequireGuiApplication("WMF", path);

    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    // No reports on stderr; small glitches in otherwise readable files are passed over.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* rawApi = nullptr;
    const wmf_error_t created = wmf_api_create(&rawApi, flags, &options);
    const std::unique_ptr<wmfAPI, WmfApiDeleter> api(rawApi);
    if (created != wmf_E_None || api == nullptr) Fail("WMF", path, WmfErrorText(created));

    // libwmf reads from the buffer but takes it as non-const; this copy is its own.
    QByteArray bytes = data;
    wmf_error_t error = wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(bytes.data()),
                                     static_cast<long>(bytes.size()));
    wmfD_Rect box{};
    if (error == wmf_E_None) error = wmf_scan(api.get(), 0, &box);
    if (error != wmf_E_None) Fail("WMF", path, WmfErrorText(error));

    unsigned int width = 0;
    unsigned int height = 0;
    wmf_display_size(api.get(), &width, &height, kDotsPerInch, kDotsPerInch);
    CheckPictureSize(width, height, path, kMetafilePixelsPerFileByte);

    wmf_svg_t* svg = WMF_SVG_GetData(api.get());
    svg->out = wmf_stream_create(api.get(), nullptr);  // into memory
    svg->bbox = box;
    svg->width = width;
    svg->height = height;
    svg->flags |= WMF_SVG_INLINE_IMAGES;
    error = wmf_play(api.get(), 0, &box);

    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api.get(), svg->out, &text, &length);
    // The memory stream's buffer stays in libwmf's pool and goes with the API object.
    const QByteArray svgText(text, static_cast<qsizetype>(length));
    if (error != wmf_E_None) Fail("WMF", path, WmfErrorText(error));
    return DrawSvg(svgText, QSize(static_cast<int>(width), static_cast<int>(height)), "WMF", path);
}

QImage RenderEmf(const QByteArray& data, const QString& path) {
    const QSize size = CheckEmfStructure(data, path);
    RequireGuiApplication("EMF", path);

    char svgNamespace[] = "";
    generatorOptions options{};
    options.nameSpace = svgNamespace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = size.width();
    options.imgHeight = size.height();

    QByteArray bytes = EmfForConverter(data, path);
    char* text = nullptr;
    std::size_t length = 0;
    const int converted =
        emf2svg(bytes.data(), static_cast<std::size_t>(bytes.size()), &text, &length, &options);
    const QByteArray svgText(text, static_cast<qsizetype>(text != nullptr ? length : 0));
    std::free(text);
    if (converted == 0 || svgText.isEmpty()) {
        Fail("EMF", path, QStringLiteral("libemf2svg cannot convert it"));
    }
    return DrawSvg(svgText, size, "EMF", path);
}

}  // namespace lumvault
