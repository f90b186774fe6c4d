// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Windows metafile cover pictures: converted to SVG (WMF by libwmf, EMF by libemf2svg) and
// drawn by Qt SVG at the metafile's own size on a white page.
//
// Metafiles may hold text, and Qt draws text only once a QGuiApplication exists; without one
// these functions throw PictureError instead of drawing.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace lumvault {

// The size is the placeable header's box at 96 dots per inch; files without that header are
// refused.
QImage RenderWmf(const QByteArray& data, const QString& path);

// The size is the header's frame at 96 dots per inch.
QImage RenderEmf(const QByteArray& data, const QString& path);

}  // namespace lumvault
