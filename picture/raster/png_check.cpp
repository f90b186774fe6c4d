// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/raster/png_check.h"

#include "picture/picture_error.h"
#include "picture/raster/png_chunks.h"

namespace lumvault {

// Walks the chunks in file order up to IEND or the first one whose data is cut short; the length
// is tested first, so IEND's own data must fit too.
void CheckPngChunks(const QByteArray& data, const QString& path) {
    if (!HasPngSignature(data)) return;
    for (PngChunkWalk walk(data); walk.AtChunk(); walk.Next()) {
        const PngChunk& chunk = walk.Chunk();
        if (chunk.DataInFile < qsizetype{chunk.Length}) {
            throw PictureError(
                QStringLiteral(
                    "Cannot read PNG picture '%1': a chunk runs past the end of the file")
                    .arg(path));
        }
        // Bytes after IEND are not looked at.
        if (chunk.Is("IEND")) return;
    }
}

}  // namespace lumvault
