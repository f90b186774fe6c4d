// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/password.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "cli/arguments.h"
#include "container/hide_checks.h"
#include "platform/safe_file.h"
#include "platform/secure_wipe.h"

namespace lumvault::cli {
namespace {

// No password is this long; a larger file (or /dev/zero) is a mistake, not a password.
constexpr std::size_t kMaxPasswordBytes = 64 * 1024;

// Strips at most one line ending, '\n' first and then '\r', so a file saved with either kind of
// line end gives the same password: "ab\r\n" becomes "ab", while "ab\n\n" keeps one newline as
// part of the password. An empty input stays empty.
std::string WithoutTrailingNewline(std::vector<std::uint8_t> bytes) {
    std::string password(bytes.begin(), bytes.end());
    SecureZero(bytes.data(), bytes.size());
    if (!password.empty() && password.back() == '\n') password.pop_back();
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

std::vector<std::uint8_t> ReadStandardInput() {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0) {
            SecureZero(buffer, sizeof buffer);
            throw EFileError("Cannot read the password from standard input");
        }
        if (got == 0) break;
        // Tested before the append, so the collected bytes never pass the limit: with 61440 held,
        // a read of 4096 makes exactly 65536 and is kept, and one more byte throws.
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxPasswordBytes) {
            SecureZero(buffer, sizeof buffer);
            SecureZero(bytes.data(), bytes.size());
            throw FileTooLarge("standard input", kMaxPasswordBytes);
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    SecureZero(buffer, sizeof buffer);
    return bytes;
}

// The terminal's settings while echo is off, so that an interrupt can put them back.
termios gSavedTerminal{};

// A handler receives only the signal number, hence the global settings. Raising the signal again
// under its default action ends the process by that signal, so the parent sees an interrupt and
// not an ordinary exit.
void RestoreTerminalAndDie(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::string AskWithoutEcho(const char* prompt) {
    // Echo goes off before the prompt shows, so nothing typed after the prompt can echo.
    const bool canSilence = ::tcgetattr(STDIN_FILENO, &gSavedTerminal) == 0;
    struct sigaction restore {};
    struct sigaction oldInt {
    }, oldTerm{}, oldHup{};
    // The handlers go in before echo goes off, and below they come out after it is back on, so no
    // interrupt caught here can leave the terminal silent.
    if (canSilence) {
        restore.sa_handler = RestoreTerminalAndDie;
        ::sigaction(SIGINT, &restore, &oldInt);
        ::sigaction(SIGTERM, &restore, &oldTerm);
        ::sigaction(SIGHUP, &restore, &oldHup);
        termios quiet = gSavedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    std::string answer;
    const bool got = static_cast<bool>(std::getline(std::cin, answer));
    if (canSilence) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGTERM, &oldTerm, nullptr);
        ::sigaction(SIGHUP, &oldHup, nullptr);
    }
    std::fputs("\n", stderr);
    // Thrown only once the terminal is restored. End of input with nothing typed lands here; a
    // bare Enter does not, and returns an empty answer.
    if (!got) throw std::runtime_error("no password given");
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    return answer;
}

std::string AskOnTheTerminal(PasswordUse use) {
    std::string password = AskWithoutEcho("Password: ");
    if (use == PasswordUse::Existing) return password;
    // Runs before the second prompt, so a password it refuses is not asked for again.
    CheckPasswordCanHide(password);
    std::string again = AskWithoutEcho("Password again: ");
    // The result is kept so that the second copy can be wiped whether or not the two match.
    const bool same = again == password;
    SecureZero(again.data(), again.size());
    if (!same) {
        SecureZero(password.data(), password.size());
        throw std::runtime_error("the two passwords differ");
    }
    return password;
}

}  // namespace

void AddPasswordOption(OptionTable& table, PasswordOptions& options) {
    table.Optional(options.File, "password-file", "FILE",
                   "read the password from FILE, or from standard input when FILE is -; "
                   "else it is asked on the terminal");
}

bool PasswordFromStandardInput(const PasswordOptions& options) {
    // An unset option compares unequal, so this is false without --password-file. A file really
    // called "-" can still be given as "./-".
    return options.File == "-";
}

void RequirePasswordSource(const PasswordOptions& options) {
    if (!options.File && !::isatty(STDIN_FILENO)) {
        throw UsageError(
            "no password: give --password-file FILE (- for standard input) or run on a terminal");
    }
}

namespace {

std::string ReadFromSource(const PasswordOptions& options, PasswordUse use) {
    // Must come before the general file case, which would take "-" as a file name.
    if (PasswordFromStandardInput(options)) return WithoutTrailingNewline(ReadStandardInput());
    if (options.File)
        return WithoutTrailingNewline(ReadWholeFile(*options.File, 0, 0, kMaxPasswordBytes));
    // Repeated for callers that skipped the early check: without it the prompt would read from a
    // pipe.
    RequirePasswordSource(options);
    return AskOnTheTerminal(use);
}

}  // namespace

std::string ReadPassword(const PasswordOptions& options, PasswordUse use) {
    std::string password = ReadFromSource(options, use);
    if (use == PasswordUse::New) {
        // The same rule whichever way the password came: a file or a pipe may be empty too.
        try {
            CheckPasswordCanHide(password);
        } catch (...) {
            SecureZero(password.data(), password.size());
            throw;
        }
        // Only a note on standard error: a short password is still returned and used.
        const std::string warning = ShortPasswordWarning(password);
        if (!warning.empty()) std::cerr << "lumvault-cli: warning: " << warning << "\n";
    }
    return password;
}

}  // namespace lumvault::cli
