// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs the built lumvault-cli as a child process, feeding standard input and collecting both
// outputs and the exit status.
#include <string>
#include <vector>

namespace lumvault::test {

struct CliResult {
    std::string Out;
    std::string Err;
    int ExitCode = -1;  // the exit status, or -1 when the program died from a signal
    int Signal = 0;     // the signal that ended it, 0 when it exited
};

// Standard input is a pipe holding `input` (never a terminal); the working folder is inherited.
CliResult RunCli(const std::vector<std::string>& arguments, const std::string& input = {});

// Runs with a pseudo-terminal as standard input, output and error; each time the terminal shows
// one more "Password" prompt, the next answer is typed with a newline. Out holds everything the
// terminal showed.
CliResult RunCliOnTerminal(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& answers);

// hide --cover cover --file file --out out --password-file passwordFile, then `more`.
std::vector<std::string> HideArguments(const std::string& cover, const std::string& file,
                                       const std::string& out, const std::string& passwordFile,
                                       const std::vector<std::string>& more = {});

// For failure messages: the command line and what came back.
std::string Describe(const std::vector<std::string>& arguments, const CliResult& result);

}  // namespace lumvault::test
