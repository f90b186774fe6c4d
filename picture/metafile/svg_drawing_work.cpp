// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/metafile/svg_drawing_work.h"

#include <QRectF>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <vector>

namespace lumvault {
namespace {

// What a group passes on to the elements inside it.
struct Inherited {
    // Multiplies down the nesting: scale(2) inside scale(3) leaves 6.
    double Scale = 1.0;  // the transforms' enlargement
    // Starts false because SVG draws no outline until a stroke is named.
    bool Stroked = false;
    // In the element's own units, so Box multiplies it by Scale.
    double StrokeWidth = 1.0;
    double FontSize = 16.0;
};

// Every number in text, in order; whatever lies between them (commas, units, path letters) is
// skipped. "M10-5" gives 10 and -5, "1.5.5" gives 1.5 and .5, and text without a number gives an
// empty list, which callers must expect.
std::vector<double> Numbers(QStringView text) {
    static const QRegularExpression kNumber(
        QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    std::vector<double> numbers;
    for (auto it = kNumber.globalMatch(text.toString()); it.hasNext();) {
        numbers.push_back(it.next().captured().toDouble());
    }
    return numbers;
}

// A property from the attribute of that name or from the style attribute.
QString Property(const QXmlStreamAttributes& attributes, QLatin1String name) {
    // The style attribute is searched only when the element lacks an attribute of this name.
    if (attributes.hasAttribute(name)) return attributes.value(name).toString().trimmed();
    for (QStringView declaration : attributes.value(QLatin1String("style")).split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        // The whole name is compared, so "stroke-width" is never taken for "stroke". A declaration
        // with no colon, or nothing before it, is passed over.
        if (colon > 0 && declaration.left(colon).trimmed() == name) {
            return declaration.mid(colon + 1).trimmed().toString();
        }
    }
    return {};
}

// A missing attribute, or one without a number, counts as 0; a unit after the number is ignored.
double Attribute(const QXmlStreamAttributes& attributes, QLatin1String name) {
    const std::vector<double> n = Numbers(attributes.value(name));
    return n.empty() ? 0.0 : n.front();
}

// The enlargement of a transform list: the square root of each matrix's area factor.
double TransformScale(QStringView transform) {
    double scale = 1.0;
    // Cutting at each ')' leaves one function a piece: "scale(2) translate(5,5)" gives "scale(2",
    // " translate(5,5" and an empty end. Area factors multiply when transforms are chained, so the
    // pieces can be taken one by one; those that are neither matrix nor scale leave the result
    // alone.
    for (QStringView part : transform.split(u')')) {
        const std::vector<double> n = Numbers(part);
        if (part.contains(u"matrix") && n.size() >= 4) {
            // The determinant is the area factor: matrix(2 0 0 8 5 5) gives 16, so a scale of 4. A
            // mirroring matrix has a negative one, hence the absolute value.
            scale *= std::sqrt(std::abs(n[0] * n[3] - n[1] * n[2]));
        } else if (part.contains(u"scale") && !n.empty()) {
            // A single argument holds for both axes: scale(3) gives 3, scale(2,8) gives 4.
            scale *= std::sqrt(std::abs(n[0] * (n.size() > 1 ? n[1] : n[0])));
        }
    }
    return scale;
}

// Starts from a copy of the outer style, so whatever the element leaves unsaid is inherited. Its
// transform multiplies the outer scale, while stroke, stroke width and font size replace the outer
// values.
Inherited Inherit(const Inherited& outer, const QXmlStreamAttributes& attributes) {
    Inherited inner = outer;
    const QString transform = attributes.value(QLatin1String("transform")).toString();
    if (!transform.isEmpty()) inner.Scale *= TransformScale(transform);
    const QString stroke = Property(attributes, QLatin1String("stroke"));
    if (!stroke.isEmpty()) inner.Stroked = stroke != u"none";
    const std::vector<double> width = Numbers(Property(attributes, QLatin1String("stroke-width")));
    if (!width.empty()) inner.StrokeWidth = std::abs(width.front());
    const std::vector<double> size = Numbers(Property(attributes, QLatin1String("font-size")));
    if (!size.empty()) inner.FontSize = std::abs(size.front());
    return inner;
}

// Adds up the cost of one document's elements. Callers pass coordinates in user units with the
// style in force; scale_ turns them into page pixels, and page_ starts at the origin.
class WorkCounter final {
  public:
    WorkCounter(QSizeF scale, QSizeF page) : scale_(scale), page_(QPointF(0, 0), page) {}

    // A shape through the points (x, y pairs; a curve's control points count as corners),
    // closed back to the first.
    void Shape(const std::vector<double>& xy, const Inherited& style) {
        // A single point has no edge and costs nothing.
        if (xy.size() < 4) return;
        double left = xy[0], right = xy[0], top = xy[1], bottom = xy[1];
        double rowsCrossed = 0.0;
        // Halving drops an odd number left at the end, so the indexes below stay within xy.
        const std::size_t points = xy.size() / 2;
        for (std::size_t i = 0; i < points; ++i) {
            const std::size_t next = (i + 1) % points;
            left = std::min(left, xy[2 * i]);
            right = std::max(right, xy[2 * i]);
            top = std::min(top, xy[2 * i + 1]);
            bottom = std::max(bottom, xy[2 * i + 1]);
            // Vertical travel of all edges, the closing one included. A square 10 units high gives
            // 10 + 0 + 10 + 0 = 20, which Box divides by the height to get 2 edges a row.
            rowsCrossed += std::abs(xy[2 * next + 1] - xy[2 * i + 1]);
        }
        Box(QRectF(QPointF(left, top), QPointF(right, bottom)), rowsCrossed, style);
    }

    // A shape within box whose edges cross rowsCrossed rows of it in all (in user units).
    void Box(const QRectF& box, double rowsCrossed, const Inherited& style) {
        const double s = style.Scale;
        const double pen = style.Stroked ? style.StrokeWidth * s : 0.0;
        const QRectF onPage =
            QRectF(box.left() * s * scale_.width(), box.top() * s * scale_.height(),
                   box.width() * s * scale_.width(), box.height() * s * scale_.height())
                .adjusted(-pen, -pen, pen, pen);
        // Clipping comes before the cost is worked out, so a huge shape pays only for the part on
        // the page. The pen's margin was added first, which gives a flat outlined line an area to
        // count.
        const QRectF drawn = onPage.intersected(page_);
        if (drawn.isEmpty()) return;
        // Keeps the division below finite for a shape of no height.
        const double rows = std::max(box.height(), 1e-9);
        // A closed outline is crossed at least twice in a row, once going in and once coming out.
        const double crossings = std::max(2.0, rowsCrossed / rows);
        const double area = std::max(drawn.width(), 1.0) * std::max(drawn.height(), 1.0);
        // On 100 by 100 pixels, 2 crossings weigh 1 and cost 10,000; 5 crossings weigh 4^1.5 = 8
        // and cost 80,000. An outline triples either figure.
        work_ += area * std::pow(crossings - 1.0, 1.5) * (style.Stroked ? 3.0 : 1.0);
    }

    // Wherever it lies: a text's place is often a transform's.
    void Text(qsizetype characters, const Inherited& style) {
        const double size =
            style.FontSize * style.Scale * std::max(scale_.width(), scale_.height());
        // The cap keeps one letter from costing more than a square on the page's longer side. Five
        // characters at 20 pixels cost 5 * 400 = 2000.
        const double drawnSize = std::min(size, std::max(page_.width(), page_.height()));
        work_ += static_cast<double>(characters) * drawnSize * drawnSize;
    }

    double Work() const { return work_; }

  private:
    QSizeF scale_;
    QRectF page_;
    double work_ = 0.0;
};

}  // namespace

double SvgDrawingWork(const QByteArray& svg, QSizeF scale, QSizeF pageSize) {
    QXmlStreamReader reader(svg);
    WorkCounter counter(scale, pageSize);
    // One entry for each open element above a base entry that is never popped, so styles.back() is
    // valid throughout.
    std::vector<Inherited> styles{Inherited{}};
    // The reader also reports the end after a parse error, so malformed input stops the loop and
    // yields the work counted up to there.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (styles.size() > 1) styles.pop_back();
            continue;
        }
        if (token == QXmlStreamReader::Characters) {
            // Text counts inside any element. Trimming makes the white space between tags cost
            // nothing.
            counter.Text(reader.text().trimmed().size(), styles.back());
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // Pushed for every element, even one that draws nothing, because each end tag pops one
        // entry.
        styles.push_back(Inherit(styles.back(), attributes));
        const Inherited& style = styles.back();
        const QStringView name = reader.name();
        if (name == u"polygon" || name == u"polyline") {
            counter.Shape(Numbers(attributes.value(QLatin1String("points"))), style);
        } else if (name == u"path") {
            counter.Shape(Numbers(attributes.value(QLatin1String("d"))), style);
        } else if (name == u"line") {
            // Closing the line back to its start counts its height twice, which makes the 2
            // crossings of a plain shape.
            counter.Shape({Attribute(attributes, QLatin1String("x1")),
                           Attribute(attributes, QLatin1String("y1")),
                           Attribute(attributes, QLatin1String("x2")),
                           Attribute(attributes, QLatin1String("y2"))},
                          style);
        } else if (name == u"rect" || name == u"image") {
            const QRectF box(Attribute(attributes, QLatin1String("x")),
                             Attribute(attributes, QLatin1String("y")),
                             Attribute(attributes, QLatin1String("width")),
                             Attribute(attributes, QLatin1String("height")));
            // Two upright sides cross each row, so the weight in Box is 1; a picture is counted
            // like a filled rectangle.
            counter.Box(box, 2 * box.height(), style);
        } else if (name == u"ellipse" || name == u"circle") {
            // A circle uses r for both radii, and its box then spans 2 * r each way around the
            // centre.
            const double rx = Attribute(attributes, QLatin1String(name == u"circle" ? "r" : "rx"));
            const double ry = Attribute(attributes, QLatin1String(name == u"circle" ? "r" : "ry"));
            const QRectF box(Attribute(attributes, QLatin1String("cx")) - rx,
                             Attribute(attributes, QLatin1String("cy")) - ry, 2 * rx, 2 * ry);
            counter.Box(box, 2 * box.height(), style);
        }
    }
    return counter.Work();
}

}  // namespace lumvault
