// SPDX-License-Identifier: GPL-2.0-or-later
#include "fault_injection.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace lumvault::faults {
namespace {

namespace fs = std::filesystem;

// glibc has no wrapper for capget/capset; the raw calls need no library. The capabilities
// that let root pass permission checks are dropped from the effective and permitted sets, and
// from the bounding set too, as a program started by root would otherwise get them back.
bool DropPermissionOverrides() {
    // Goes first through the bounding set, which caps what an exec can grant, so a program started
    // later by RunProgram does not regain these three.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);  // refused without CAP_SETPCAP: then never held
    }
    // A pid of 0 means the calling thread. Version 3 splits each capability set into two 32-bit
    // words, hence the two data elements.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    // The three capabilities are numbers 1, 2 and 3, so the mask is 2 + 4 + 8 = 14 and only
    // data[0], which holds numbers 0 to 31, needs changing.
    const std::uint32_t overrides =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    data[0].effective &= ~overrides;
    data[0].permitted &= ~overrides;
    data[0].inheritable &= ~overrides;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Call this only in a forked child: nothing here is undone. With SIGXFSZ ignored, a write past the
// limit fails with EFBIG instead of killing the process. A fault that cannot be set up ends the
// child with 101 or 102, so that the work never runs without it.
void ApplyFault(const Fault& fault) {
    ::signal(SIGXFSZ, SIG_IGN);
    if (fault.FileSizeLimit) {
        // Reading the present limits first keeps the hard limit as it is; only the soft one is
        // replaced.
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(*fault.FileSizeLimit);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(101);
    }
    if (fault.ObeyPermissions && !DropPermissionOverrides()) _exit(102);
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take part of the text, so each round continues at the first byte not yet
        // written.
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
    }
}

// Returns at end of file, which a pipe reports only once all its write ends are closed. The caller
// must close its own copy first, or this waits forever.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace

// The work runs on the child's copy of memory: what it does to files stays, but changes to
// captured variables never reach the caller. The pipe carries back either "ok" or "threw:"
// followed by the message.
Outcome RunUnderFault(const Fault& fault, const std::function<void()>& work) {
    int report[2];
    if (::pipe(report) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(report[0]);
        // The file size limit covers regular files and not pipes, so the report still gets through
        // with a limit of 0.
        ApplyFault(fault);
        int status = 0;
        try {
            work();
            WriteAll(report[1], "ok");
        } catch (const std::exception& e) {
            WriteAll(report[1], std::string("threw:") + e.what());
            status = 1;
        } catch (...) {
            WriteAll(report[1], "threw:(not a std::exception)");
            status = 1;
        }
        ::close(report[1]);
        // No destructors or exit handlers of the parent's objects run twice.
        _exit(status);
    }
    ::close(report[1]);
    // The report is read before waiting for the child. The other way round, a message larger than
    // the pipe's buffer would block the child in write while this process waited for it to end.
    const std::string text = ReadAll(report[0]);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Outcome outcome;
    // A death by signal is decided first, whatever the pipe held; Finished stays false.
    if (WIFSIGNALED(status)) {
        outcome.Signal = WTERMSIG(status);
        return outcome;
    }
    if (text == "ok") {
        outcome.Finished = true;
    } else if (text.rfind("threw:", 0) == 0) {
        outcome.Finished = true;
        outcome.Threw = true;
        // Skips the 6 characters of "threw:", so "threw:Cannot open file" gives "Cannot open
        // file".
        outcome.Message = text.substr(6);
    } else {
        // The child exited without a report, as when ApplyFault gives up: "child ended with status
        // 102". Finished stays false here too.
        outcome.Message = "child ended with status " + std::to_string(WEXITSTATUS(status));
    }
    return outcome;
}

FolderSnapshot Snapshot(const fs::path& folder) {
    FolderSnapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            // A folder has no value, while an empty file has an empty vector, so the two never
            // compare equal.
            snapshot[name] = std::nullopt;
        } else if (entry.is_regular_file()) {
            // A file that cannot be opened is recorded with no bytes, so take snapshots while the
            // files are readable.
            std::ifstream in(entry.path(), std::ios::binary);
            snapshot[name] = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
        }
    }
    return snapshot;
}

// The first pass finds what is missing or differs, the second what exists only afterwards. Equal
// snapshots give an empty string, which is what tests compare with.
std::string Differences(const FolderSnapshot& before, const FolderSnapshot& after) {
    std::ostringstream out;
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            out << "lost: " << name << "\n";
        } else if (now->second != bytes) {
            out << "changed: " << name << "\n";
        }
    }
    for (const auto& [name, bytes] : after) {
        if (before.count(name) == 0) out << "left behind: " << name << "\n";
    }
    return out.str();
}

bool RunningPrivileged() {
    if (::geteuid() == 0) return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    // Only the effective set counts, as that is the one the kernel consults for permission checks.
    return (data[0].effective & (1u << CAP_DAC_OVERRIDE)) != 0;
}

// path_ is declared before old_, so it is already set when old_ reads the present bits through it.
// Swapping the two members would break this.
PermissionsScope::PermissionsScope(fs::path path, fs::perms perms)
    : path_(std::move(path)), old_(fs::status(path_).permissions()) {
    fs::permissions(path_, perms);
}

// Uses the overload that reports through an error code, as a destructor must not throw, for
// example when the path is gone by now.
PermissionsScope::~PermissionsScope() {
    std::error_code ignored;
    fs::permissions(path_, old_, ignored);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // The pipes live on as standard output and error; the spare descriptors would otherwise be
        // inherited by the program.
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        // A program that reads standard input meets end of file at once instead of waiting on the
        // terminal.
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        for (const std::string& setting : options.Environment) {
            // Only the first '=' splits, so "A=b=c" sets A to "b=c".
            const auto eq = setting.find('=');
            ::setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
        }
        // Resource limits and ignored signals survive exec, so the fault set here still holds in
        // the program.
        ApplyFault(options.Injected);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv fails; the caller then sees ExitStatus 127, as a shell reports a
        // command it cannot find.
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (!options.FifoPath.empty()) {
        // Opening for writing waits until the program opens the FIFO to read; the program then
        // waits for the text.
        const int fifo = ::open(options.FifoPath.c_str(), O_WRONLY);
        if (options.Between) options.Between(child);
        if (fifo >= 0) {
            WriteAll(fifo, options.FifoText);
            ::close(fifo);
        }
    }
    // Both pipes are drained together so that neither can fill up and stall the program.
    ProgramRun run;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll also reports a hang-up that was not asked for, so a closed pipe gets here and
            // its read returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? run.Output : run.Errors).append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(fds[i].fd);
                // poll skips entries with a negative descriptor, so the other pipe can be drained
                // alone until it ends too.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace lumvault::faults
