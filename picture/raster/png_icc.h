// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The ICC colour profile of a PNG file, its iCCP chunk (PNG specification, 11.3.3.3), read from
// and written into the encoded bytes. Qt keeps a profile only when it understands it as a colour
// space; these keep any profile byte for byte.
#include <QByteArray>

namespace lumvault {

// The profile, decompressed; empty when the file has none, or one that is damaged or would
// decompress to more than kMaxIccProfileBytes.
QByteArray PngIccProfile(const QByteArray& png);

// The file with an iCCP chunk holding the profile placed right after its header chunk. The file
// must hold no iCCP, sRGB or gAMA chunk (the program's own writer puts none in). An empty
// profile leaves the file as it is.
QByteArray WithPngIccProfile(const QByteArray& png, const QByteArray& profile);

}  // namespace lumvault
