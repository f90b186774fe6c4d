// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Files written whole or not at all.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_error.h"

namespace lumvault {

// How the new content waits until it is complete. Unnamed: an O_TMPFILE file, linked into place
// when complete, so an interrupt leaves nothing behind; where the file system lacks O_TMPFILE
// (or /proc is missing) the Named way is taken instead. Named: a hidden file beside the target,
// removed on any failure and on SIGINT, SIGTERM and SIGHUP.
enum class PendingFile { Unnamed, Named };

// Writes bytes to path whole or not at all: the new content waits in a temporary file in path's
// folder (readable by the owner only) until it is complete and flushed, then takes path's
// place. A symbolic link at path stays: the file it leads to is the one written (created, for a
// dangling link). A regular file keeps its permission bits; a new file, or anything else there,
// gives way to a file with mode 0600.
// Every name that fits the folder's file system can be written. On any failure path is left as
// it was and EFileError names the file.
// With Existing::Keep the complete file takes the name only while it is free: when another
// program made a file of that name meanwhile (two commands writing one new output), nothing is
// replaced and EFileError says so.
enum class Existing { Replace, Keep };
void WriteFileReplacing(const std::string& path, const std::uint8_t* data, std::size_t size,
                        PendingFile pending = PendingFile::Unnamed,
                        Existing existing = Existing::Replace);
inline void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                               PendingFile pending = PendingFile::Unnamed,
                               Existing existing = Existing::Replace) {
    WriteFileReplacing(path, bytes.data(), bytes.size(), pending, existing);
}

// A free hidden name beside path, in its folder, ending in path's extension (so that a writer
// that goes by the extension writes the same kind of file): where a file waits until it is
// complete and MoveIntoPlace gives it path's name.
std::string PendingNameBeside(const std::string& path);

// Gives the complete file `from` the name `to` (same folder) in one step: over whatever file is
// there with Existing::Replace, only while the name is free with Existing::Keep. EFileError
// names `to` on failure, and `from` is then left for the caller to remove.
void MoveIntoPlace(const std::string& from, const std::string& to, Existing existing);

// The whole file, read to its end (pipes and FIFOs included); EFileError names the file when it
// cannot be read. The bytes start after `before` zero bytes, and the buffer keeps room for
// `spare` more past its end, so a caller can frame the file without copying it again.
// A file of more than maxBytes bytes throws FileTooLarge once maxBytes + 1 have been read (at
// once, for a regular file that says it is larger), so no file costs more memory than that.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t before = 0,
                                        std::size_t spare = 0,
                                        std::size_t maxBytes = static_cast<std::size_t>(-1));

// A file larger than its reader allows.
class FileTooLarge : public EFileError {
  public:
    FileTooLarge(const std::string& path, std::size_t maxBytes);
    std::size_t MaxBytes() const { return maxBytes_; }

  private:
    std::size_t maxBytes_;
};

}  // namespace lumvault
