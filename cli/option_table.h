// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A command's options, each declared once as one row (name, value, help, whether required) bound
// to a typed field of the command's options struct. CLI11 parses from the rows and the help text
// comes from the same rows, so the code reads fields, never option names: a misspelt field does
// not compile.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace lumvault::cli {

// A fixed list of words an option takes, from the list's table: the placeholder the help shows
// and the message that refuses any other word.
template <class T>
struct WordList {
    std::string Noun;          // "mode", as in "unknown mode 'x'"
    std::string Choices;       // "cts|cbc|cfb|ofb|ecb", the help's placeholder
    std::string Alternatives;  // "cts, cbc, cfb, ofb or ecb", for the refusal
    std::optional<T> (*OfWord)(std::string_view);

    std::string Refusal(const std::string& word) const {
        return "unknown " + Noun + " '" + word + "' (use " + Alternatives + ")";
    }
};

class OptionTable {
  public:
    // `summary` is the command's line in the overview and `description` the paragraph under the
    // help's first line; `usage` follows the command name on that line when the rows alone do
    // not tell how the options combine (empty: derived from the rows).
    OptionTable(std::string command, std::string summary, std::string description,
                std::string usage = {});

    const std::string& Command() const { return command_; }
    const std::string& Summary() const { return summary_; }

    // "--name VALUE", at most once.
    void Optional(std::optional<std::string>& target, std::string name, std::string value,
                  std::string help);
    // "--name WORD", at most once, WORD one of the list's (the list's choices are the help's
    // placeholder); another word is refused with the list's message.
    template <class T>
    void Choice(std::optional<T>& target, const std::string& name, const WordList<T>& list,
                const std::string& help) {
        AddChoice(
            name, list.Choices, help,
            [list](const std::string& word) {
                return list.OfWord(word) ? std::string() : list.Refusal(word);
            },
            [&target, ofWord = list.OfWord](const std::string& word) { target = ofWord(word); });
    }
    // "--name VALUE", exactly once.
    void Required(std::string& target, std::string name, std::string value, std::string help);
    // "--name VALUE", any number of times.
    void Repeated(std::vector<std::string>& target, std::string name, std::string value,
                  std::string help);
    // "--name" without a value.
    void Switch(bool& target, std::string name, std::string help);

    // Fills the bound fields from the words after the command name; a wrong word is a
    // UsageError.
    void Parse(const std::vector<std::string>& words) const;
    std::string Help() const;

  private:
    enum class Kind { Optional, Required, Repeated, Switch };
    struct Row {
        std::string Name;
        std::string Value;  // the placeholder shown in the help; empty for a switch
        std::string Help;
        Kind Needs;
        // Declares the option to the parser, bound to the row's field.
        std::function<void(CLI::App&, const std::string& flag)> Declare;
    };
    void AddChoice(std::string name, std::string value, std::string help,
                   std::function<std::string(const std::string&)> refusal,
                   std::function<void(const std::string&)> store);
    void AddRow(Row row);
    const Row* Find(const std::string& name) const;
    // The words CLI11 reads, and the word the line stopped at (empty: none).
    struct Readable {
        std::vector<std::string> Words;
        std::string StoppedAt;
    };
    Readable ReadableWords(const std::vector<std::string>& words) const;
    // The usage error for a command line the parser refused or stopped before the end of.
    [[noreturn]] void Refuse(const CLI::App& app, const std::string& stoppedAt,
                             const std::string& parserMessage) const;

    std::string command_;
    std::string summary_;
    std::string description_;
    std::string usage_;
    std::vector<Row> rows_;
};

}  // namespace lumvault::cli
