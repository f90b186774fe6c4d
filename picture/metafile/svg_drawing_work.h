// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An estimate, made before drawing, of the work Qt's raster painter does for an SVG document.
// A metafile of a few kilobytes can ask for minutes of it: a polygon whose few hundred edges
// cross every row of the page, thousands of shapes each covering the whole page, text in
// letters the size of the page.
#include <QByteArray>
#include <QSizeF>

namespace lumvault {

// The most drawing work a metafile may ask for, in the units of SvgDrawingWork; about a second
// of the painter's time on an ordinary processor.
inline constexpr double kMaxDrawingWork = 8e8;

// The work of drawing svg (as the converters write it) with its user units scaled by scale into
// a page of pageSize pixels. A shape costs the pixels of its bounds on the page, weighted by how
// many of its edges cross a row of them (the painter's time grows faster than that count), and
// thrice that when it is outlined; a text its letters' squares; a picture its pixels. Elements
// the page clips away cost nothing.
double SvgDrawingWork(const QByteArray& svg, QSizeF scale, QSizeF pageSize);

}  // namespace lumvault
