// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Windows metafiles as SVG (WMF by libwmf, EMF by libemf2svg), ready for Qt's renderer: the
// text of the file written as text, and nothing in the SVG that refers outside it.
#include <QByteArray>
#include <QSize>
#include <QString>

namespace lumvault {

struct MetafileSvg {
    QByteArray Svg;
    QSize Page;  // the metafile's own size in pixels at 96 dots per inch
};

// The page is the placeable header's box; files without that header are refused. Throws
// PictureError naming path when the file is damaged or cannot be converted.
MetafileSvg WmfToSvg(const QByteArray& data, const QString& path);

// The page is the header's frame.
MetafileSvg EmfToSvg(const QByteArray& data, const QString& path);

}  // namespace lumvault
