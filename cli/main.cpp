// SPDX-License-Identifier: GPL-2.0-or-later
// lumvault-cli: hides files in pictures and runs the encryption framework from scripts.
#include <QString>
#include <QtGlobal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "crypto/cipher_registry.h"
#include "lumvault_version.h"
#include "platform/core_dumps.h"

namespace {

void PrintOverview(std::ostream& out) {
    out << "Usage: lumvault-cli COMMAND [OPTIONS]\n\nCommands:\n";
    for (const auto& command : lumvault::cli::Commands()) {
        out << "  " << command.Name << std::string(10 - command.Name.size(), ' ')
            << command.Summary;
        for (const auto& alias : command.Aliases) out << " (also '" << alias << "')";
        out << "\n";
    }
    out << "\nRun 'lumvault-cli COMMAND --help' for a command's options, 'lumvault-cli --version'\n"
           "for the version.\n";
}

// Every line of an error carries the program's name, so it reads apart from other programs'
// output in a script's log.
void PrintError(const std::string& message) {
    std::size_t start = 0;
    do {
        const std::size_t end = message.find('\n', start);
        std::cerr << "lumvault-cli: " << message.substr(start, end - start) << "\n";
        start = end == std::string::npos ? end : end + 1;
    } while (start != std::string::npos && start < message.size());
}

// Qt's own warnings, and those of the libraries it drives (libpng through its PNG reader), carry
// the program's name like every other line on standard error.
void PrefixedQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    PrintError(message.toLocal8Bit().toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    lumvault::ForbidCoreDumps();
    qInstallMessageHandler(PrefixedQtMessage);
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        PrintOverview(std::cerr);
        return 1;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        PrintOverview(std::cout);
        return 0;
    }
    if (words[0] == "--version") {
        std::cout << "lumvault-cli " << lumvault::kVersion << "\n";
        return 0;
    }
    lumvault::RegisterCatalogue();
    for (const auto& command : lumvault::cli::Commands()) {
        if (!command.IsNamed(words[0])) continue;
        const std::vector<std::string> rest(words.begin() + 1, words.end());
        for (const auto& word : rest) {
            if (word == "--help" || word == "-h") {
                std::cout << command.Help();
                return 0;
            }
        }
        try {
            return command.Run(rest);
        } catch (const lumvault::cli::UsageError& e) {
            PrintError(e.what());
            return 1;
        } catch (const std::exception& e) {
            PrintError(e.what());
            return 2;
        }
    }
    std::cerr << "lumvault-cli: unknown command '" << words[0] << "'\n";
    PrintOverview(std::cerr);
    return 1;
}
