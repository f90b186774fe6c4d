// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The SVG the metafile converters write, rewritten before Qt's renderer sees it so that drawing
// it can reach nothing outside the document: Qt's renderer opens any file or path an image
// element names, which would paint a file of the user's into the picture (or block loading on
// a FIFO).
#include <QByteArray>

namespace lumvault {

// svg parsed and written again with every reference kept inside the document: an href must
// name an element of the document ("#id") or, on an image, carry the picture itself (a data:
// image URI); a url() must name an element. Elements that break this are dropped with what
// they contain, attributes that break it are dropped alone. The document type, processing
// instructions and comments are left out. Returns an empty array when svg is not well-formed
// XML.
QByteArray SelfContainedSvg(const QByteArray& svg);

}  // namespace lumvault
