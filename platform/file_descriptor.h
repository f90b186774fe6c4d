// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An open file descriptor that closes itself.
#include <unistd.h>

namespace lumvault {

class FileDescriptor final {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace lumvault
