// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a PNG's chunks say about the file beyond its pixels and profile: read from a cover (its
// colour type, pixel density and IDAT chunk size), and the IDAT chunks of a file written anew
// at a given size, so that a saved picture is laid out as its cover was.
#include <QByteArray>
#include <cstdint>

#include "picture/cover_picture.h"

namespace lumvault {

// Below this a cover's IDAT chunk size is not followed: the twelve bytes around each chunk
// would grow the file by more than one per cent.
inline constexpr std::uint32_t kMinFollowedIdatChunkBytes = 1024;

// Sets Density (from the pHYs chunk, when there is one of unit 0 or 1), PngIdatChunkBytes and
// PaletteCover (colour type 3) of extras from the chunks of the PNG file png. What lies past a
// damaged chunk is not read.
void ReadPngLayout(const QByteArray& png, CoverExtras& extras);

// The file with its IDAT data, all of it, cut anew into chunks of chunkBytes (the last one
// shorter); the file itself when chunkBytes is 0 or a chunk is damaged. The IDAT chunks must
// follow one another, as in any PNG file.
QByteArray WithIdatChunksOf(const QByteArray& png, std::uint32_t chunkBytes);

}  // namespace lumvault
