#include "cli/commands.h"

namespace lumvault::cli {

const std::vector<Command>& Commands() {
    // One command a line, so that adding one is one line.
    // clang-format off
    static const std::vector<Command> commands = {
        CiphersCommand(),
        SelftestCommand(),
        EncryptCommand(),
        DecryptCommand(),
        CapacityCommand(),
        HideCommand(),
        RevealCommand(),
        InfoCommand(),
        BenchCommand(),
    };
    // clang-format on
    return commands;
}

}  // namespace lumvault::cli
