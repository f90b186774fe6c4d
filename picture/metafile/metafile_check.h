// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Structural checks of Windows metafiles before the converting libraries see them: the record
// chain must be whole, from the header to the end-of-file record, so a truncated or damaged
// file is refused with a plain message instead of being half drawn.
#include <QByteArray>
#include <QSize>
#include <QString>

namespace lumvault {

// A Windows Metafile with the placeable header in front, which gives its size.
void CheckWmfStructure(const QByteArray& data, const QString& path);

// An Enhanced Metafile. Returns the picture's own size in pixels at 96 dots per inch: its frame
// (hundredths of a millimetre), or its bounds in device pixels when the frame is empty.
QSize CheckEmfStructure(const QByteArray& data, const QString& path);

}  // namespace lumvault
