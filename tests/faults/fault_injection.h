// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs a piece of work in a child process under a fault the operating system injects, and
// snapshots folders so a test can show that nothing the user had was lost and nothing was left.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumvault::faults {

struct Fault {
    // RLIMIT_FSIZE: no file may grow past this many bytes (a full disk, as the writer sees it).
    std::optional<std::uint64_t> FileSizeLimit;
    // Drops the capabilities that let root ignore file permissions, so that a chmod'ed folder
    // refuses writes even when the tests run as root.
    bool ObeyPermissions = false;
};

inline Fault FullDisk(std::uint64_t room) {
    Fault fault;
    fault.FileSizeLimit = room;
    return fault;
}
inline Fault PermissionsEnforced() {
    Fault fault;
    fault.ObeyPermissions = true;
    return fault;
}

struct Outcome {
    bool Finished = false;  // the work returned or threw; false: the child died
    bool Threw = false;     // it threw a std::exception ...
    std::string Message;    // ... with this text
    int Signal = 0;         // the signal that ended a child that did not finish
};

// Forks; the child ignores SIGXFSZ, applies the fault, runs the work and reports how it ended.
Outcome RunUnderFault(const Fault& fault, const std::function<void()>& work);

// Every regular file under a folder with its bytes, and every folder, by relative path. Other
// entries (the FIFOs of the tests) are left out: opening one would wait for a writer.
using FolderSnapshot = std::map<std::string, std::optional<std::vector<std::uint8_t>>>;
FolderSnapshot Snapshot(const std::filesystem::path& folder);
// The entries that differ between two snapshots, one line each, for failure messages.
std::string Differences(const FolderSnapshot& before, const FolderSnapshot& after);

// True when this process can ignore file permissions (root, or CAP_DAC_OVERRIDE).
bool RunningPrivileged();

// Sets a path's permission bits for the life of the object.
class PermissionsScope final {
  public:
    PermissionsScope(std::filesystem::path path, std::filesystem::perms perms);
    ~PermissionsScope();
    PermissionsScope(const PermissionsScope&) = delete;
    PermissionsScope& operator=(const PermissionsScope&) = delete;

  private:
    std::filesystem::path path_;
    std::filesystem::perms old_;
};

// Runs a program with the arguments and its standard output and error captured.
struct ProgramOptions {
    Fault Injected;                        // applied in the child before exec
    std::vector<std::string> Environment;  // NAME=value settings added for the program
    // When set, the program is expected to read this FIFO (a password file, say). Between runs
    // in this process once the program has opened it, while the program waits for its text, so
    // a test can change files under a running command; then FifoText is written and the FIFO
    // closed.
    std::string FifoPath;
    std::string FifoText;
    std::function<void(pid_t)> Between;
};
struct ProgramRun {
    int ExitStatus = -1;  // -1 when it died of a signal
    std::string Output;
    std::string Errors;
};
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options = {});

inline ProgramOptions Under(const Fault& fault) {
    ProgramOptions options;
    options.Injected = fault;
    return options;
}
inline ProgramOptions WaitingOnFifo(std::string fifoPath, std::string text,
                                    std::function<void(pid_t)> between = {}) {
    ProgramOptions options;
    options.FifoPath = std::move(fifoPath);
    options.FifoText = std::move(text);
    options.Between = std::move(between);
    return options;
}

}  // namespace lumvault::faults
