// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The chunks of a PNG file (length, type, data, CRC), walked in the encoded bytes: the one walk
// that the chunk check, the colour profile, the cover's layout and the count of pixel bytes
// share, and the writing of one chunk.
#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace lumvault {

inline constexpr qsizetype kPngSignatureBytes = 8;
// Length, type and CRC around a chunk's data.
inline constexpr qsizetype kPngChunkOverhead = 12;
// No chunk may be longer: PNG chunk lengths have 31 bits.
inline constexpr std::uint32_t kMaxPngChunkBytes = 0x7FFFFFFF;

bool HasPngSignature(const QByteArray& data);

// A chunk as its header states it.
struct PngChunk {
    qsizetype Start = 0;       // where its length field lies in the file
    std::uint32_t Length = 0;  // of its data, as stated
    const char* Type = nullptr;
    const char* Data = nullptr;
    // The bytes of its data that the file holds: Length, or fewer when the file ends first.
    qsizetype DataInFile = 0;
    // Its data and its CRC lie in the file.
    bool Whole = false;

    bool Is(const char (&type)[5]) const { return std::memcmp(Type, type, 4) == 0; }
    qsizetype End() const { return Start + kPngChunkOverhead + qsizetype{Length}; }
};

// The chunks one after another from the end of the signature (which is not checked), up to the
// end of the file; a chunk that runs past the end is the last. The bytes must outlive the walk
// and stay unchanged.
class PngChunkWalk final {
  public:
    explicit PngChunkWalk(const QByteArray& png);
    // Whether a chunk's length and type lie at the current place.
    bool AtChunk() const { return at_ + 8 <= png_.size(); }
    const PngChunk& Chunk() const { return chunk_; }
    void Next();

  private:
    void Read();

    const QByteArray& png_;
    qsizetype at_ = kPngSignatureBytes;
    PngChunk chunk_;
};

// Appends a chunk of the four-letter type holding data (at most kMaxPngChunkBytes).
void AppendPngChunk(QByteArray& png, const char* type, const char* data, qsizetype size);

// A chunk appended in pieces: its length and type, returning where the type lies; then its
// length bytes of data appended by the caller; then EndPngChunk, which adds the CRC.
qsizetype BeginPngChunk(QByteArray& png, const char* type, std::uint32_t length);
void EndPngChunk(QByteArray& png, qsizetype typeAt);

}  // namespace lumvault
