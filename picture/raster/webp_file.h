// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// WebP files beyond what Qt's plugin does: the ICC profile (the ICCP chunk of the extended
// format), and lossless encoding that keeps the colours of fully transparent pixels. Qt's
// plugin encodes with libwebp's default, which replaces those colours to pack better and would
// lose the hidden bits they carry.
#include <QByteArray>
#include <QImage>

namespace lumvault {

// WebP limits every side to 16383 pixels.
inline constexpr int kMaxWebpSide = 16383;

// The ICCP chunk of the file; empty when there is none or the file is damaged.
QByteArray WebpIccProfile(const QByteArray& webp);

// A lossless WebP file of the Format_RGB888 picture, with the Format_Alpha8 channel when alpha
// is not null (colours under alpha 0 kept exactly) and the ICC profile when one is given.
// Returns an empty array when libwebp refuses (a side above kMaxWebpSide, no memory).
QByteArray EncodeLosslessWebp(const QImage& rgb888, const QImage& alpha,
                              const QByteArray& iccProfile);

}  // namespace lumvault
