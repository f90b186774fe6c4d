// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Small Windows metafiles built record by record (the published WMF and EMF record layouts),
// for tests that need a drawing of a particular shape.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

namespace lumvault::test {

// --- WMF: a placeable file whose page is width x height logical units at 96 units an inch,
// so one unit is one pixel.
QByteArray WmfRecord(std::uint16_t function, const std::vector<std::int16_t>& words);
QByteArray Wmf(const std::vector<QByteArray>& records, int width, int height);
// Each object is selected at once; index is the one it takes, the lowest free one.
QByteArray WmfFont(int index, int height, const QByteArray& face);
QByteArray WmfPen(int index, int style, int width);  // black
QByteArray WmfBrush(int index, std::uint32_t colourRef);
QByteArray WmfTextOut(QPoint at, const QByteArray& text);
QByteArray WmfPolygon(const std::vector<QPoint>& points);
QByteArray WmfRectangle(const QRect& box);
QByteArray WmfEllipse(const QRect& box);

// --- EMF: a page of width x height pixels, logical units in pixels.
QByteArray EmfRecord(std::uint32_t type, const QByteArray& payload);
QByteArray Emf(const std::vector<QByteArray>& records, int width, int height);
// Selected at once as handle 1.
QByteArray EmfFont(int height, const QString& face);
QByteArray EmfPen(int style, int width);  // black
QByteArray EmfBrush(std::uint32_t colourRef);
QByteArray EmfTextW(QPoint at, const QString& text);
QByteArray EmfTextA(QPoint at, const QByteArray& text);
QByteArray EmfPolygon(const std::vector<QPoint>& points);
QByteArray EmfRectangle(const QRect& box);
QByteArray EmfEllipse(const QRect& box);

}  // namespace lumvault::test
