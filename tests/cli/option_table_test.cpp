// SPDX-License-Identifier: GPL-2.0-or-later
// The option table: what it parses from a table of command lines, the help it derives from the
// same rows, the rows it refuses, and that every command's help lists exactly what it parses.
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/value_lists.h"

namespace lumvault::cli {
namespace {

// Checks the option table from three sides: parsing, help text and the refusal of bad rows. Tables
// of command lines are run through small demo tables whose rows write into plain structs, and the
// tests compare those structs or the text of the usage error. The last test turns to the real
// commands: it reads the options back out of each help text and feeds them to the command, so that
// help and parser cannot drift apart.
struct Fields {
    std::string Image;
    std::optional<std::string> Mode;
    std::vector<std::string> Ciphers;
    bool Force = false;
};

// The rows keep hold of the members of `f` and Parse fills them later, so `f` must outlive the
// returned table. One row of each basic kind is added, in the order the help is expected to list
// them.
OptionTable Table(Fields& f) {
    OptionTable table("demo", "a demonstration", "Does nothing.\n");
    table.Required(f.Image, "image", "IMG", "the picture");
    table.Optional(f.Mode, "mode", "cts|cbc", "chaining mode");
    table.Repeated(f.Ciphers, "cipher", "NAME", "a cipher");
    table.Switch(f.Force, "force", "replace an existing output");
    return table;
}

// Parses words with the table: the usage error's text, or empty when they parse.
std::string ParseError(const OptionTable& table, const std::vector<std::string>& words) {
    // Only UsageError is turned into text; any other exception escapes and fails the test. The
    // values parsed are left in the fields the table was built on.
    try {
        table.Parse(words);
    } catch (const UsageError& e) {
        return e.what();
    }
    return {};
}

// When Error is not empty the remaining columns are not compared, so their values in such rows
// carry no meaning.
struct ParseCase {
    std::vector<std::string> Words;
    const char* Error;  // empty: parses
    std::string Image;
    std::optional<std::string> Mode;
    std::vector<std::string> Ciphers;
    bool Force;
};

// Only the first equals sign splits a word, so "--image=a=b.bmp" gives "a=b.bmp". An option that
// needs a value takes the next word whatever it looks like: in "--image --mode= --mode=" the first
// "--mode=" becomes the image and the second sets an empty mode. Giving a switch twice is
// harmless, while a second value is an error unless the row is a repeated one.
const ParseCase kParses[] = {
    {{"--image", "a.bmp"}, "", "a.bmp", std::nullopt, {}, false},
    {{"--image=a=b.bmp", "--mode=cbc"}, "", "a=b.bmp", "cbc", {}, false},
    {{"--image", "--force"}, "", "--force", std::nullopt, {}, false},  // a value may look like an
                                                                       // option
    {{"--image", "", "--mode", ""}, "", "", "", {}, false},
    {{"--image=", "--mode=", "--force"}, "", "", "", {}, true},  // "--image=" is the empty value
    {{"--image", "--mode=", "--mode="}, "", "--mode=", "", {}, false},
    {{"--cipher", "Gost", "--image", "x", "--cipher=Blowfish", "--force", "--force"},
     "",
     "x",
     std::nullopt,
     {"Gost", "Blowfish"},
     true},
    {{}, "option --image is required", "", std::nullopt, {}, false},
    {{"--mode", "cbc"}, "option --image is required", "", std::nullopt, {}, false},
    {{"--image", "a", "--image", "b"}, "option --image given twice", "", std::nullopt, {}, false},
    {{"--image", "a", "--mode", "cbc", "--mode=cbc"},
     "option --mode given twice",
     "",
     {},
     {},
     false},
    {{"--image"}, "option --image needs a value", "", std::nullopt, {}, false},
    {{"--image", "a", "--force=yes"}, "option --force takes no value", "", std::nullopt, {}, false},
    {{"--image", "a", "--Force"}, "unknown option '--Force'", "", std::nullopt, {}, false},
    {{"--image", "a", "--forc"}, "unknown option '--forc'", "", std::nullopt, {}, false},
    {{"--image", "a", "-f"}, "unexpected argument '-f'", "", std::nullopt, {}, false},
    {{"--image", "a", "--", "b"}, "unknown option '--'", "", std::nullopt, {}, false},
    {{"--image", "a", "--force", "--image"}, "option --image needs a value", "", {}, {}, false},
    {{"a.bmp"}, "unexpected argument 'a.bmp'", "", std::nullopt, {}, false},
    {{"--help"}, "unknown option '--help'", "", std::nullopt, {}, false},  // main answers it first
};

TEST(OptionTable, ParsesFromTheRows) {
    for (const auto& c : kParses) {
        std::string words;
        // The quotes make empty words visible in the trace of a failing case.
        for (const auto& w : c.Words) words += " '" + w + "'";
        SCOPED_TRACE(words);
        // New fields and a new table for each case, so nothing parsed by one line can leak into
        // the next.
        Fields f;
        const OptionTable table = Table(f);
        EXPECT_EQ(ParseError(table, c.Words), c.Error);
        if (*c.Error != '\0') continue;
        EXPECT_EQ(f.Image, c.Image);
        EXPECT_EQ(f.Mode, c.Mode);
        EXPECT_EQ(f.Ciphers, c.Ciphers);
        EXPECT_EQ(f.Force, c.Force);
    }
}

TEST(OptionTable, HelpComesFromTheRows) {
    Fields f;
    // The help column follows the widest entry: "--mode cts|cbc" has 14 characters, and with two
    // spaces on either side the help text starts after 18.
    EXPECT_EQ(Table(f).Help(),
              "Usage: lumvault-cli demo --image IMG [options]\n"
              "\n"
              "Does nothing.\n"
              "\n"
              "Options:\n"
              "  --image IMG     the picture (required)\n"
              "  --mode cts|cbc  chaining mode\n"
              "  --cipher NAME   a cipher (may be repeated)\n"
              "  --force         replace an existing output\n"
              "  -h, --help      show this help\n");
    // A value too long for the column puts its help on the next line.
    std::optional<std::string> longer;
    // The long row goes into a fresh table. It does not widen the column: the other rows keep
    // their 18 characters, and the wrapped help is indented by the same 18.
    OptionTable table = Table(f);
    table.Optional(longer, "compression", "lzw|deflate|adobe-deflate", "TIFF compression");
    const std::string help = table.Help();
    EXPECT_NE(help.find("  --force         replace an existing output\n"
                        "  --compression lzw|deflate|adobe-deflate\n"
                        "                  TIFF compression\n"),
              std::string::npos)
        << help;
    OptionTable bare("bare", "nothing to set", "Takes no options.\n");
    EXPECT_EQ(bare.Help(),
              "Usage: lumvault-cli bare\n\nTakes no options.\n\nOptions:\n"
              "  -h, --help  show this help\n");
    // The fourth constructor argument replaces what the table would otherwise derive for the usage
    // line after the command's name.
    OptionTable given("given", "own usage", "Text.\n", "(--a | --b)");
    EXPECT_EQ(given.Help().substr(0, given.Help().find('\n')),
              "Usage: lumvault-cli given (--a | --b)");
}

TEST(OptionTable, RefusesRowsThatCannotWork) {
    std::string text;
    std::optional<std::string> maybe;
    bool flag = false;
    // Each call gets a new table that already holds one good row, so the duplicate cases have a
    // name to clash with. The exception must come from adding the row, before anything is parsed.
    const auto refused = [&](auto add) {
        OptionTable table("t", "s", "d");
        table.Optional(maybe, "taken", "X", "first");
        EXPECT_THROW(add(table), std::logic_error);
    };
    refused([&](OptionTable& t) { t.Optional(maybe, "taken", "X", "again"); });
    // Names are shared by all kinds of rows, so a switch cannot reuse the name of an option with a
    // value.
    refused([&](OptionTable& t) { t.Switch(flag, "taken", "as a switch"); });
    // The table adds its own "-h, --help" line to the help, so that name is reserved.
    refused([&](OptionTable& t) { t.Switch(flag, "help", "ours"); });
    refused([&](OptionTable& t) { t.Required(text, "", "X", "no name"); });
    refused([&](OptionTable& t) { t.Required(text, "--out", "X", "dashes"); });
    refused([&](OptionTable& t) { t.Required(text, "Out", "X", "capital"); });
    refused([&](OptionTable& t) { t.Required(text, "out file", "X", "space"); });
    refused([&](OptionTable& t) { t.Required(text, "out", "", "no placeholder"); });
    refused([&](OptionTable& t) { t.Required(text, "out", "X", ""); });
}

// The rows of a fixed list: the field gets the list's value, any other word is refused with the
// list's message, and the message comes after the line's other mistakes, as it did when each
// command checked the word itself.
struct ChoiceFields {
    std::string Image;
    std::optional<TCipherMode> Mode;
    std::optional<TiffCompression> Compression;
};

// As in ParseCase, the values count only in rows with an empty Error; nullopt there means the
// option was not given.
struct ChoiceCase {
    std::vector<std::string> Words;
    const char* Error;  // empty: parses
    std::optional<TCipherMode> Mode;
    std::optional<TiffCompression> Compression;
};

// Letter case matters for the mode, where "CBC" is refused, but "PixarLog" is accepted although
// the message spells it "pixarlog". The closing rows pair the bad mode "xts" with a second mistake
// and expect the message for the second one, so a word may be checked against its list only after
// the whole line has been read and the required options are known to be there.
const ChoiceCase kChoices[] = {
    {{"--image", "a"}, "", std::nullopt, std::nullopt},
    {{"--image", "a", "--mode", "ofb", "--compression=adobe-deflate"},
     "",
     TCipherMode::cmOFB,
     TiffCompression::AdobeDeflate},
    {{"--image", "a", "--compression", "PixarLog"}, "", std::nullopt, TiffCompression::PixarLog},
    {{"--image", "a", "--mode", "xts"},
     "unknown mode 'xts' (use cts, cbc, cfb, ofb or ecb)",
     std::nullopt,
     std::nullopt},
    {{"--image", "a", "--mode", "CBC"},
     "unknown mode 'CBC' (use cts, cbc, cfb, ofb or ecb)",
     std::nullopt,
     std::nullopt},
    {{"--image", "a", "--mode="},
     "unknown mode '' (use cts, cbc, cfb, ofb or ecb)",
     std::nullopt,
     std::nullopt},
    {{"--image", "a", "--compression", "zip"},
     "unknown compression 'zip' (use lzw, deflate, adobe-deflate or pixarlog)",
     std::nullopt,
     std::nullopt},
    {{"--mode", "xts"}, "option --image is required", std::nullopt, std::nullopt},
    {{"--image", "a", "--mode", "xts", "--forc"},
     "unknown option '--forc'",
     std::nullopt,
     std::nullopt},
    {{"--image", "a", "--mode", "xts", "b.bmp"},
     "unexpected argument 'b.bmp'",
     std::nullopt,
     std::nullopt},
    {{"--image", "a", "--mode", "xts", "--mode", "cbc"},
     "option --mode given twice",
     std::nullopt,
     std::nullopt},
    {{"--image", "a", "--mode", "xts", "--compression"},
     "option --compression needs a value",
     std::nullopt,
     std::nullopt},
};

TEST(OptionTable, ChoiceRowsTakeOnlyTheirListsWords) {
    for (const auto& c : kChoices) {
        std::string words;
        for (const auto& w : c.Words) words += " '" + w + "'";
        SCOPED_TRACE(words);
        ChoiceFields f;
        OptionTable table("demo", "a demonstration", "Does nothing.\n");
        table.Required(f.Image, "image", "IMG", "the picture");
        table.Choice(f.Mode, "mode", ModeWords(), "chaining mode");
        table.Choice(f.Compression, "compression", CompressionWords(), "TIFF compression");
        EXPECT_EQ(ParseError(table, c.Words), c.Error);
        if (*c.Error != '\0') continue;
        EXPECT_EQ(f.Mode, c.Mode);
        EXPECT_EQ(f.Compression, c.Compression);
        // The placeholder is built from the list itself. The line ends right after the words
        // because they are too long for the column, which moves the help text to the next line.
        EXPECT_NE(table.Help().find("  --mode cts|cbc|cfb|ofb|ecb\n"), std::string::npos);
    }
}

struct Listed {
    std::string Name;
    bool TakesValue;
};

// The options a help lists: "  --name VALUE  help" or "  --name  help", the help perhaps on the
// next line.
std::vector<Listed> ListedOptions(const std::string& help) {
    std::vector<Listed> listed;
    // Starting at the heading keeps options mentioned in the usage line or the description out of
    // the result. If the heading is missing, find gives npos and substr throws std::out_of_range,
    // which fails the test.
    const std::string section = help.substr(help.find("\nOptions:\n"));
    // The pattern wants exactly two spaces before the dashes, so wrapped help lines, which are
    // indented further, do not match, nor does the "-h, --help" line.
    for (std::size_t at = 0; (at = section.find("\n  --", at)) != std::string::npos; ++at) {
        // Five characters are skipped: the newline, two spaces and two dashes. For "\n  --image
        // IMG" the name starts at the "i".
        const std::size_t start = at + 5;
        const std::size_t end = section.find_first_of(" \n", start);
        // One space followed by a non-space means a placeholder, as in "--image IMG". Two spaces
        // lead to the help text, and a newline means that the help was wrapped, so both stand for
        // a switch.
        const bool takesValue = section[end] == ' ' && section[end + 1] != ' ';
        listed.push_back({section.substr(start, end - start), takesValue});
    }
    return listed;
}

// Every option the help lists is one the command parses: a word after each is still read as
// an option, so a nonsense option after it is what the parser stops at.
TEST(OptionTable, EveryCommandParsesWhatItsHelpLists) {
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.Name);
        const std::string help = command.Help();
        // With 0 as its position, rfind can match only at the start, which makes this a prefix
        // test.
        EXPECT_EQ(help.rfind("Usage: lumvault-cli " + command.Name, 0), 0u) << help;
        for (const auto& [name, takesValue] : ListedOptions(help)) {
            std::vector<std::string> words = {"--" + name};
            // This catches a help that is wrong either way. If an option listed as a switch took a
            // value, it would swallow "--no-such-option"; if one listed with a value were a
            // switch, "value" would be an unexpected argument. For options with a fixed list
            // "value" need not be a listed word, since the list is checked last.
            if (takesValue) words.push_back("value");
            words.push_back("--no-such-option");
            try {
                (void)command.Run(words);
                // Reached only if Run returns normally, meaning that the nonsense option was
                // accepted or consumed as a value.
                ADD_FAILURE() << "--" << name << " ran";
            } catch (const UsageError& e) {
                EXPECT_EQ(std::string(e.what()), "unknown option '--no-such-option'") << name;
            }
        }
    }
}

}  // namespace
}  // namespace lumvault::cli
