// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The streams a protection run reads from and writes to: a file or a block of memory.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_error.h"

namespace lumvault {

class ByteStream {
  public:
    virtual ~ByteStream() = default;
    virtual std::int64_t Size() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual void Seek(std::int64_t position) = 0;
    // Reads up to count bytes at the position and moves past them; returns how many were read.
    virtual std::int64_t Read(std::uint8_t* buffer, std::int64_t count) = 0;
    // Writes all count bytes at the position or throws EFileError.
    virtual void Write(const std::uint8_t* buffer, std::int64_t count) = 0;
    // Cuts the stream at its current position.
    virtual void Truncate() = 0;
};

class MemoryStream final : public ByteStream {
  public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Position() const override { return position_; }
    void Seek(std::int64_t position) override { position_ = position < 0 ? 0 : position; }
    std::int64_t Read(std::uint8_t* buffer, std::int64_t count) override;
    void Write(const std::uint8_t* buffer, std::int64_t count) override;
    void Truncate() override;
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

class FileStream final : public ByteStream {
  public:
    enum class OpenMode {
        ReadShared,  // read only; others may read and write the file meanwhile
        ReadWrite,   // an existing file, read and written in place
        Create,      // created, or emptied when it exists
    };
    FileStream(const std::string& path, OpenMode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::int64_t Size() const override;
    std::int64_t Position() const override { return position_; }
    void Seek(std::int64_t position) override { position_ = position < 0 ? 0 : position; }
    std::int64_t Read(std::uint8_t* buffer, std::int64_t count) override;
    void Write(const std::uint8_t* buffer, std::int64_t count) override;
    void Truncate() override;
    // Flushes to disk and closes; reports a failure that the destructor would have to swallow.
    void Close();
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
    std::int64_t position_ = 0;
};

}  // namespace lumvault
