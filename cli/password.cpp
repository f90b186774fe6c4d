#include "cli/password.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cli/arguments.h"
#include "crypto/safe_file.h"
#include "crypto/secure_wipe.h"

namespace lumvault::cli {
namespace {

std::string PromptWithoutEcho() {
    if (!::isatty(STDIN_FILENO)) {
        throw UsageError("no password: give --password-file FILE or run on a terminal");
    }
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
    termios old{};
    ::tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::string password;
    std::getline(std::cin, password);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fputs("\n", stderr);
    return password;
}

}  // namespace

std::string ReadPassword(const std::optional<std::string>& passwordFile) {
    if (const auto& file = passwordFile) {
        auto bytes = ReadWholeFile(*file);
        std::string password(bytes.begin(), bytes.end());
        SecureZero(bytes.data(), bytes.size());
        if (!password.empty() && password.back() == '\n') password.pop_back();
        if (!password.empty() && password.back() == '\r') password.pop_back();
        return password;
    }
    return PromptWithoutEcho();
}

}  // namespace lumvault::cli
