// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Whether a command may write its output where it was told to, decided before it asks for a
// password or does any long work, so that a mistake costs nothing.
#include <string>

#include "platform/file_error.h"

namespace lumvault {

// An output the command will not write, with a message that says why.
class OutputRefused : public EFileError {
  public:
    using EFileError::EFileError;
};

// Throws OutputRefused unless path can take the command's output:
// - its folder exists and the process may create files in it;
// - nothing is there, or (links followed) a regular file: a device, FIFO, socket or folder is
//   refused even when replacing, since replacing it would put a plain file holding the output
//   where a device was;
// - an existing file is replaced only when `replace` says so, and only when it is writable.
// Whether the output is one of the command's own inputs is the caller's check, which knows
// their names.
void CheckOutputPath(const std::string& path, bool replace);

// Throws OutputRefused unless folder exists, is a folder and the process may create files in it.
void CheckOutputFolder(const std::string& folder);

// Throws OutputRefused unless a name that the picture chose may be written in the folder the
// user chose: as CheckOutputPath, and besides never over a symbolic link or a hidden (dot) file,
// which the user did not name; such a file can still be named whole as the output.
void CheckStoredNameOutput(const std::string& folder, const std::string& name, bool replace);

// Whether path (links followed) is a regular file, or nothing is there. Anything else (a FIFO,
// a device) would block a reader or feed it without end.
bool IsRegularOrAbsent(const std::string& path);

}  // namespace lumvault
