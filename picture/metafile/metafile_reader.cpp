// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/metafile/metafile_reader.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

#include "picture/metafile/metafile_svg.h"
#include "picture/metafile/svg_drawing_work.h"
#include "picture/picture_error.h"
#include "picture/working_format.h"

namespace lumvault {
namespace {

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
    const QRectF viewBox = renderer.viewBoxF();
    const QRectF area = DrawingArea(viewBox, size);
    if (!viewBox.isEmpty() &&
        SvgDrawingWork(svg,
                       QSizeF(area.width() / viewBox.width(), area.height() / viewBox.height()),
                       area.size()) > kMaxDrawingWork) {
        Fail(kind, path,
             QStringLiteral("its drawing asks for far more work than a picture of its size needs "
                            "(shapes that cross the page many times over)"));
    }
    QImage page(size, QImage::Format_RGB32);
    if (page.isNull()) Fail(kind, path, QStringLiteral("not enough memory for the picture"));
    page.fill(Qt::white);
    QPainter painter(&page);
    // What a metafile draws outside its own bounds is not part of the picture.
    painter.setClipRect(area);
    renderer.render(&painter, area);
    painter.end();
    QImage working = ToWorkingFormat(page);
    if (working.isNull()) Fail(kind, path, QStringLiteral("not enough memory for the picture"));
    return working;
}

}  // namespace

QImage RenderWmf(const QByteArray& data, const QString& path) {
    const MetafileSvg svg = WmfToSvg(data, path);
    RequireGuiApplication("WMF", path);
    return DrawSvg(svg.Svg, svg.Page, "WMF", path);
}

QImage RenderEmf(const QByteArray& data, const QString& path) {
    const MetafileSvg svg = EmfToSvg(data, path);
    RequireGuiApplication("EMF", path);
    return DrawSvg(svg.Svg, svg.Page, "EMF", path);
}

}  // namespace lumvault
