// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/integer_text.h"

namespace lumvault {

// A single index moves past the blanks, the sign and the "$"; all that follows must be digits, so
// a trailing blank gives nothing.
std::optional<std::int32_t> ParseInt32(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && (text.at(at) == u' ' || text.at(at) == u'\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+')) {
        negative = text.at(at) == u'-';
        ++at;
    }
    const bool hex = at < text.size() && text.at(at) == u'$';
    if (hex) ++at;
    // Empty text, or a lone sign or "$", has no digits and is refused rather than read as 0.
    if (at == text.size()) return std::nullopt;
    const std::uint64_t base = hex ? 16 : 10;
    // Decimal text is a value; hexadecimal text is a 32-bit pattern, so "$FFFFFFFF" is -1.
    const std::uint64_t limit = hex ? 0xFFFFFFFFULL : (negative ? 0x80000000ULL : 0x7FFFFFFFULL);
    std::uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text.at(at).toLower().unicode();
        std::uint64_t digit = 0;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (hex && c >= u'a' && c <= u'f') {
            digit = 10 + (c - u'a');
        } else {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        // Tested after each digit, so magnitude never exceeds 32 bits before the next
        // multiplication and cannot overflow its 64.
        if (magnitude > limit) return std::nullopt;
    }
    // Held in 64 bits so that negation is exact: "-$80000000" becomes 2147483648 and is refused by
    // the range test below.
    std::int64_t value = hex ? static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude))
                             : static_cast<std::int64_t>(magnitude);
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace lumvault
