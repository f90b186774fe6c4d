#pragma once
// The subcommands of lumvault-cli. Each runs with the words after its name and returns the exit
// status: 0 done, 1 wrong usage, 2 failure.
#include <string>
#include <vector>

namespace lumvault::cli {

struct Command {
    const char* Name;
    const char* Summary;
    const char* Usage;  // full help text
    int (*Run)(const std::vector<std::string>& words);
};

const std::vector<Command>& Commands();

int RunCiphers(const std::vector<std::string>& words);
int RunSelftest(const std::vector<std::string>& words);
int RunEncrypt(const std::vector<std::string>& words);
int RunDecrypt(const std::vector<std::string>& words);
int RunCapacity(const std::vector<std::string>& words);
int RunHide(const std::vector<std::string>& words);
int RunReveal(const std::vector<std::string>& words);
int RunBench(const std::vector<std::string>& words);

}  // namespace lumvault::cli
