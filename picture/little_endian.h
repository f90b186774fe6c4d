// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading and writing the little-endian numbers of BMP and Windows metafile structures in a
// file's bytes. Callers check that what they read lies inside the bytes.
#include <QByteArray>
#include <cstdint>

namespace lumvault {

// A view of a byte array; it must outlive the view and must not be resized while it is used.
class LittleEndianBytes final {
  public:
    explicit LittleEndianBytes(const QByteArray& data)
        : bytes_(reinterpret_cast<const std::uint8_t*>(data.constData())), size_(data.size()) {}
    std::int64_t Size() const { return size_; }
    const std::uint8_t* At(std::int64_t at) const { return bytes_ + at; }
    std::uint8_t U8(std::int64_t at) const { return bytes_[at]; }
    std::uint16_t U16(std::int64_t at) const {
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }
    std::uint32_t U32(std::int64_t at) const {
        return static_cast<std::uint32_t>(U16(at)) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
    }
    std::int32_t I32(std::int64_t at) const { return static_cast<std::int32_t>(U32(at)); }

  private:
    const std::uint8_t* bytes_;
    std::int64_t size_;
};

inline void PutLittleEndian32(QByteArray& data, qsizetype at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>(value >> 8 * i);
}

}  // namespace lumvault
