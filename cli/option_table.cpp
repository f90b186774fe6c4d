// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/option_table.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <stdexcept>

#include "cli/arguments.h"

namespace lumvault::cli {

OptionTable::OptionTable(std::string command, std::string summary, std::string description,
                         std::string usage)
    : command_(std::move(command)),
      summary_(std::move(summary)),
      description_(std::move(description)),
      usage_(std::move(usage)) {}

// Each row is declared to CLI11 when a command line is parsed, bound to its field: a value
// option takes exactly the next word (or the one after '='), whatever it looks like, as a path
// may start with dashes.
void OptionTable::Optional(std::optional<std::string>& target, std::string name, std::string value,
                           std::string help) {
    AddRow({std::move(name), std::move(value), std::move(help), Kind::Optional,
            [&target](CLI::App& app, const std::string& flag) {
                app.add_option_function<std::string>(
                    flag, [&target](const std::string& word) { target = word; });
            }});
}

void OptionTable::AddChoice(std::string name, std::string value, std::string help,
                            std::function<std::string(const std::string&)> refusal,
                            std::function<void(const std::string&)> store) {
    AddRow({std::move(name), std::move(value), std::move(help), Kind::Optional,
            [refusal = std::move(refusal), store = std::move(store)](CLI::App& app,
                                                                     const std::string& flag) {
                app.add_option_function<std::string>(flag, store)
                    ->check(
                        CLI::Validator([refusal](std::string& word) { return refusal(word); }, ""));
            }});
}

void OptionTable::Required(std::string& target, std::string name, std::string value,
                           std::string help) {
    AddRow({std::move(name), std::move(value), std::move(help), Kind::Required,
            [&target](CLI::App& app, const std::string& flag) {
                app.add_option(flag, target)->required();
            }});
}

void OptionTable::Repeated(std::vector<std::string>& target, std::string name, std::string value,
                           std::string help) {
    AddRow({std::move(name), std::move(value), std::move(help), Kind::Repeated,
            [&target](CLI::App& app, const std::string& flag) {
                app.add_option(flag,
                               [&target](const CLI::results_t& words) {
                                   target.insert(target.end(), words.begin(), words.end());
                                   return true;
                               })
                    ->expected(1)
                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            }});
}

void OptionTable::Switch(bool& target, std::string name, std::string help) {
    AddRow({std::move(name),
            {},
            std::move(help),
            Kind::Switch,
            [&target](CLI::App& app, const std::string& flag) { app.add_flag(flag, target); }});
}

// A wrong row is a fault in the program, not in the command line: every command's help runs in
// the tests, which builds every table.
void OptionTable::AddRow(Row row) {
    const bool wellFormed =
        !row.Name.empty() && row.Name != "help" &&
        std::all_of(
            row.Name.begin(), row.Name.end(),
            [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }) &&
        row.Name.front() != '-' && !row.Help.empty() &&
        (row.Needs == Kind::Switch) != !row.Value.empty();
    if (!wellFormed || Find(row.Name) != nullptr) {
        throw std::logic_error("option table of " + command_ + ": bad or repeated row --" +
                               row.Name);
    }
    rows_.push_back(std::move(row));
}

const OptionTable::Row* OptionTable::Find(const std::string& name) const {
    for (const Row& row : rows_) {
        if (row.Name == name) return &row;
    }
    return nullptr;
}

void OptionTable::Parse(const std::vector<std::string>& words) const {
    CLI::App app;
    app.set_help_flag();  // main answers --help and -h before any table parses
    app.allow_extras();   // nothing it does not know reaches it; see ReadableWords
    for (const Row& row : rows_) row.Declare(app, "--" + row.Name);
    const Readable line = ReadableWords(words);
    std::vector<std::string> unread(line.Words.rbegin(), line.Words.rend());  // read from the back
    try {
        app.parse(unread);
    } catch (const CLI::ArgumentMismatch& e) {
        // An option given twice, or a value missing, which can only be at the end.
        Refuse(app, line.Words.back(), e.what());
    } catch (const CLI::ParseError& e) {
        Refuse(app, line.StoppedAt, e.what());
    }
    if (!line.StoppedAt.empty() || !app.remaining().empty()) Refuse(app, line.StoppedAt, {});
}

// CLI11 reads on past a word it does not know and reports it last, takes "--switch=true" and
// "--switch=" as the switch, and reads "--name=" as "--name" waiting for the next word. The
// command line has always stopped at the first word that names no option or gives a switch a
// value, reported it before a missing option or a refused value, and taken "--name=" as the
// empty value (as a script writes --out="$FOLDER" with the variable empty: the next word must
// never become the output). So CLI11 gets the words up to that one, with empty values spelt out.
OptionTable::Readable OptionTable::ReadableWords(const std::vector<std::string>& words) const {
    Readable line;
    bool isValue = false;
    for (const std::string& word : words) {
        if (isValue) {
            line.Words.push_back(word);
            isValue = false;
            continue;
        }
        const std::size_t eq = word.find('=');
        const Row* row = word.rfind("--", 0) == 0 ? Find(word.substr(2, eq - 2)) : nullptr;
        if (row == nullptr || (row->Needs == Kind::Switch && eq != std::string::npos)) {
            line.StoppedAt = word;
            break;
        }
        isValue = row->Needs != Kind::Switch && eq == std::string::npos;
        if (row->Needs != Kind::Switch && eq + 1 == word.size()) {
            line.Words.push_back("--" + row->Name);
            line.Words.emplace_back();
            continue;
        }
        line.Words.push_back(word);
    }
    return line;
}

// The command line's errors in the order and words they have always had: an option given twice
// before the word the line stopped at, that word, a value missing at the end, a missing option,
// then a value the option's check refused.
void OptionTable::Refuse(const CLI::App& app, const std::string& stoppedAt,
                         const std::string& parserMessage) const {
    std::vector<const CLI::Option*> seen;
    for (const CLI::Option* option : app.parse_order()) {
        const Row* row = Find(option->get_name().substr(2));
        const bool once =
            row != nullptr && (row->Needs == Kind::Optional || row->Needs == Kind::Required);
        if (once && std::find(seen.begin(), seen.end(), option) != seen.end()) {
            throw UsageError("option " + option->get_name() + " given twice");
        }
        seen.push_back(option);
    }
    const std::vector<std::string> unknown = app.remaining();
    const std::string& word = unknown.empty() ? stoppedAt : unknown.front();
    if (!word.empty()) {
        if (word.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + word + "'");
        const std::string name = word.substr(2, word.find('=') - 2);
        const Row* row = unknown.empty() ? Find(name) : nullptr;
        if (row == nullptr) throw UsageError("unknown option '" + word + "'");
        throw UsageError("option --" + name +
                         (row->Needs == Kind::Switch ? " takes no value" : " needs a value"));
    }
    for (const Row& row : rows_) {
        if (row.Needs == Kind::Required && app.get_option("--" + row.Name)->count() == 0) {
            throw UsageError("option --" + row.Name + " is required");
        }
    }
    // A refused value: CLI11 puts the option's name before the check's own message.
    for (const Row& row : rows_) {
        const std::string prefix = "--" + row.Name + ": ";
        if (parserMessage.rfind(prefix, 0) == 0) {
            throw UsageError(parserMessage.substr(prefix.size()));
        }
    }
    throw UsageError(parserMessage);
}

std::string OptionTable::Help() const {
    std::string usage = usage_;
    if (usage.empty()) {
        bool anyOptional = false;
        for (const Row& row : rows_) {
            if (row.Needs == Kind::Required) {
                usage += (usage.empty() ? "" : " ") + ("--" + row.Name + " " + row.Value);
            } else {
                anyOptional = true;
            }
        }
        if (anyOptional) usage += usage.empty() ? "[options]" : " [options]";
    }
    std::string text = "Usage: lumvault-cli " + command_ + (usage.empty() ? "" : " " + usage) +
                       "\n\n" + description_;
    std::vector<std::pair<std::string, std::string>> lines;
    for (const Row& row : rows_) {
        std::string left = "--" + row.Name + (row.Value.empty() ? "" : " " + row.Value);
        std::string help = row.Help;
        if (row.Needs == Kind::Required) help += " (required)";
        if (row.Needs == Kind::Repeated) help += " (may be repeated)";
        lines.emplace_back(std::move(left), std::move(help));
    }
    lines.emplace_back("-h, --help", "show this help");
    // The help column starts after the longest option that is not too long for it; a longer
    // one puts its help on the next line.
    constexpr std::size_t kWidest = 24;
    std::size_t width = 0;
    for (const auto& line : lines) {
        if (line.first.size() <= kWidest) width = std::max(width, line.first.size());
    }
    text += "\nOptions:\n";
    for (const auto& [left, help] : lines) {
        text += "  " + left;
        if (left.size() > width) {
            text += "\n" + std::string(width + 4, ' ');
        } else {
            text += std::string(width + 2 - left.size(), ' ');
        }
        text += help + "\n";
    }
    return text;
}

}  // namespace lumvault::cli
