// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/cli/run_cli.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace lumvault::test {
namespace {

// Throws with the current errno, so it has to come straight after the call it judges, before
// anything else can change that value.
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed: " + std::to_string(errno));
}

// Waits for the child and records how it ended.
void WaitForExit(pid_t pid, CliResult& result) {
    int status = 0;
    // A signal caught by the test process interrupts waitpid with EINTR; without the retry, status
    // would stay 0 and read as a clean exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.Signal = WTERMSIG(status);
    }
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& arguments, const std::string& input) {
    int in[2], out[2], err[2];
    // The && chain stops at the first pipe2 that fails, so errno still belongs to it. O_CLOEXEC
    // keeps the child from holding its own copy of in[1], which would stop it from ever seeing the
    // end of its input.
    Check(
        ::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0,
        "pipe");
    std::vector<std::string> words = {LUMVAULT_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must stay alive and unchanged until the
    // child has called execv.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    Check(pid >= 0, "fork");
    // dup2 copies do not inherit O_CLOEXEC, so the three standard descriptors survive the exec. If
    // execv fails, the child leaves with 127, which the caller finds in ExitCode.
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);

    // A child that exits without reading all of its input must not kill the test.
    ::signal(SIGPIPE, SIG_IGN);
    CliResult result;
    std::size_t fed = 0;
    int writeFd = in[1];
    // With nothing to feed, closing the write end at once gives the child an immediate end of
    // input.
    if (input.empty()) {
        ::close(writeFd);
        writeFd = -1;
    } else {
        ::fcntl(writeFd, F_SETFL, O_NONBLOCK);
    }
    int readFds[2] = {out[0], err[0]};
    std::string* sinks[2] = {&result.Out, &result.Err};
    // Feeding and draining share one loop because a child blocked on a full output pipe stops
    // reading its input, and a blocking write here would then deadlock. It ends once all three
    // descriptors are -1.
    while (writeFd >= 0 || readFds[0] >= 0 || readFds[1] >= 0) {
        pollfd fds[3];
        int n = 0;
        for (int i = 0; i < 2; ++i) {
            if (readFds[i] >= 0) fds[n++] = {readFds[i], POLLIN, 0};
        }
        if (writeFd >= 0) fds[n++] = {writeFd, POLLOUT, 0};
        if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR) continue;
            Check(false, "poll");
        }
        for (int k = 0; k < n; ++k) {
            // Any event counts, not just POLLIN or POLLOUT: a hang-up must reach read or write so
            // that the descriptor gets closed.
            if (fds[k].revents == 0) continue;
            if (fds[k].fd == writeFd) {
                const ssize_t put = ::write(writeFd, input.data() + fed, input.size() - fed);
                if (put > 0) fed += static_cast<std::size_t>(put);
                // An error such as EPIPE means the child no longer reads; counting the input as
                // fully fed closes the pipe while the outputs are still collected.
                if (put < 0 && errno != EAGAIN && errno != EINTR) fed = input.size();
                if (fed == input.size()) {
                    ::close(writeFd);
                    writeFd = -1;
                }
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[k].fd != readFds[i]) continue;
                char buffer[65536];
                const ssize_t got = ::read(readFds[i], buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    ::close(readFds[i]);
                    readFds[i] = -1;
                }
            }
        }
    }
    WaitForExit(pid, result);
    return result;
}

CliResult RunCliOnTerminal(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& answers) {
    std::vector<std::string> words = {LUMVAULT_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int master = -1;
    // The child gets the terminal as all three standard streams, so its error text lands in Out
    // and Err stays empty.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    Check(pid >= 0, "forkpty");
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CliResult result;
    std::size_t answered = 0;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        // The 30 seconds limit each silence, not the whole run; any output starts the wait afresh.
        const int ready = ::poll(&fd, 1, 30000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            ::kill(pid, SIGKILL);  // a prompt that never came
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the child has gone
        result.Out.append(buffer, static_cast<std::size_t>(got));
        // Counting over all of Out finds a prompt split between two reads, such as "Pass" then
        // "word". With two prompts seen and one answered, only answers[1] is typed.
        std::size_t prompts = 0;
        for (std::size_t at = 0; (at = result.Out.find("Password", at)) != std::string::npos;
             ++at) {
            ++prompts;
        }
        while (answered < prompts && answered < answers.size()) {
            const std::string line = answers[answered++] + "\n";
            Check(::write(master, line.data(), line.size()) == static_cast<ssize_t>(line.size()),
                  "write");
        }
    }
    ::close(master);
    WaitForExit(pid, result);
    return result;
}

// The program path is left out because both runners put it in front themselves.
std::vector<std::string> HideArguments(const std::string& cover, const std::string& file,
                                       const std::string& out, const std::string& passwordFile,
                                       const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {
        "hide", "--cover", cover, "--file", file, "--out", out, "--password-file", passwordFile};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

std::string Describe(const std::vector<std::string>& arguments, const CliResult& result) {
    std::string text = "lumvault-cli";
    for (const auto& a : arguments) text += " " + a;
    text += "\n  exit " + std::to_string(result.ExitCode);
    if (result.Signal != 0) text += " (signal " + std::to_string(result.Signal) + ")";
    text += "\n  stderr: " + result.Err;
    // Output of 2000 bytes or more is dropped whole, not cut short.
    if (result.Out.size() < 2000) text += "\n  stdout: " + result.Out;
    return text;
}

}  // namespace lumvault::test
