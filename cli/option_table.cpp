// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/option_table.h"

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

void OptionTable::Optional(std::optional<std::string>& target, std::string name, std::string value,
                           std::string help) {
    AddRow({std::move(name), std::move(value), std::move(help), Kind::Optional, &target});
}

void OptionTable::Required(std::string& target, std::string name, std::string value,
                           std::string help) {
    AddRow({std::move(name), std::move(value), std::move(help), Kind::Required, &target});
}

void OptionTable::Repeated(std::vector<std::string>& target, std::string name, std::string value,
                           std::string help) {
    AddRow({std::move(name), std::move(value), std::move(help), Kind::Repeated, &target});
}

void OptionTable::Switch(bool& target, std::string name, std::string help) {
    AddRow({std::move(name), {}, std::move(help), Kind::Switch, &target});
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
    std::vector<const Row*> seen;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + word + "'");
        std::string name = word.substr(2);
        std::optional<std::string> inlineValue;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const Row* row = Find(name);
        if (row == nullptr) throw UsageError("unknown option '" + word + "'");
        if (row->Needs == Kind::Switch) {
            if (inlineValue) throw UsageError("option --" + name + " takes no value");
            *static_cast<bool*>(row->Target) = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= words.size()) throw UsageError("option --" + name + " needs a value");
            inlineValue = words[++i];
        }
        if (row->Needs == Kind::Repeated) {
            static_cast<std::vector<std::string>*>(row->Target)->push_back(std::move(*inlineValue));
            continue;
        }
        if (std::find(seen.begin(), seen.end(), row) != seen.end()) {
            throw UsageError("option --" + name + " given twice");
        }
        seen.push_back(row);
        if (row->Needs == Kind::Required) {
            *static_cast<std::string*>(row->Target) = std::move(*inlineValue);
        } else {
            *static_cast<std::optional<std::string>*>(row->Target) = std::move(*inlineValue);
        }
    }
    for (const Row& row : rows_) {
        if (row.Needs == Kind::Required &&
            std::find(seen.begin(), seen.end(), &row) == seen.end()) {
            throw UsageError("option --" + row.Name + " is required");
        }
    }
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
