// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The subcommands of lumvault-cli. Each lives in its own file as an options struct, a setup
// function that declares the options as rows of a table, and a run function that returns the
// exit status: 0 done, 1 wrong usage, 2 failure.
#include <functional>
#include <string>
#include <vector>

#include "cli/option_table.h"

namespace lumvault::cli {

struct Command {
    std::string Name;
    std::string Summary;
    std::function<std::string()> Help;
    std::function<int(const std::vector<std::string>& words)> Run;
    // Other names the command answers to (the words users of other hiding tools try first).
    std::vector<std::string> Aliases = {};

    bool IsNamed(const std::string& word) const;
};

// The command, answering to the other names too.
Command WithAliases(Command command, std::vector<std::string> aliases);

// Both the help and the run build the command's table from the same setup function.
template <class Options>
Command MakeCommand(OptionTable (*setup)(Options&), int (*run)(Options&)) {
    Options probe;
    const OptionTable table = setup(probe);
    return {table.Command(), table.Summary(),
            [setup] {
                Options options;
                return setup(options).Help();
            },
            [setup, run](const std::vector<std::string>& words) {
                Options options;
                setup(options).Parse(words);
                return run(options);
            }};
}

// In the order the overview lists them. main dispatches on the first word itself rather than
// through CLI11's subcommands: help wins over any other word on the line, a wrong command gets
// the overview on standard error, and the overview names the aliases in its own layout, all of
// which CLI11 would need overriding for; here it is a loop over this list.
const std::vector<Command>& Commands();

Command CiphersCommand();
Command SelftestCommand();
Command EncryptCommand();
Command DecryptCommand();
Command CapacityCommand();
Command HideCommand();
Command RevealCommand();
Command InfoCommand();
Command BenchCommand();

}  // namespace lumvault::cli
