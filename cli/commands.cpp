// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/commands.h"

#include <algorithm>

namespace lumvault::cli {

bool Command::IsNamed(const std::string& word) const {
    return word == Name || std::find(Aliases.begin(), Aliases.end(), word) != Aliases.end();
}

Command WithAliases(Command command, std::vector<std::string> aliases) {
    command.Aliases = std::move(aliases);
    return command;
}

const std::vector<Command>& Commands() {
    // One command a line, so that adding one is one line.
    // clang-format off
    static const std::vector<Command> commands = {
        CiphersCommand(),
        SelftestCommand(),
        EncryptCommand(),
        DecryptCommand(),
        CapacityCommand(),
        WithAliases(HideCommand(), {"embed"}),
        WithAliases(RevealCommand(), {"extract"}),
        InfoCommand(),
        BenchCommand(),
    };
    // clang-format on
    return commands;
}

}  // namespace lumvault::cli
