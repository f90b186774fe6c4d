// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The words of a value table (rows with a `Word` member, in the order people see them) as help
// and error texts show them, so that those texts follow the table instead of repeating it.
#include <iterator>
#include <string>

namespace lumvault {

// "a|b|c": an option's value in its help line.
template <class Rows>
std::string WordChoices(const Rows& rows) {
    std::string text;
    for (const auto& row : rows) {
        if (!text.empty()) text += '|';
        text += row.Word;
    }
    return text;
}

// "a, b or c": the words an error message offers instead of a wrong one.
template <class Rows>
std::string WordAlternatives(const Rows& rows) {
    std::string text;
    const auto count = std::size(rows);
    decltype(std::size(rows)) n = 0;
    for (const auto& row : rows) {
        if (n > 0) text += n + 1 == count ? " or " : ", ";
        text += row.Word;
        ++n;
    }
    return text;
}

}  // namespace lumvault
