// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A named temporary file that an interrupt must not leave behind: a restored secret's first
// bytes would otherwise stay on disk under a name nothing ever removes.
#include <string>

namespace lumvault {

// From construction to destruction, every catchable signal that would end the program (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the rest) removes the file at path and then ends the
// program as the signal would have. Arm it before the file is created (a signal just
// before then finds nothing to remove) and destroy it once the file is renamed or removed.
// One exists at a time; a second waits for the first. A signal the program ignores stays
// ignored.
class RemovedOnInterrupt final {
  public:
    explicit RemovedOnInterrupt(const std::string& path);
    ~RemovedOnInterrupt();
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

    // The file was not ours after all (another file had its name): stop guarding it.
    void Disarm();
};

}  // namespace lumvault
