// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/metafile/emf_text_mask.h"

#include <string_view>

namespace lumvault {
namespace {

// The first code points of the Private Use Area, one for each character below 0x80.
constexpr char16_t kStandInBase = 0xE000;
constexpr std::string_view kMarkup = "<>&\"']";

const char* CharacterReference(char c) {
    switch (c) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return "&#93;";
    }
}

}  // namespace

char16_t MaskedMarkup(char16_t c) {
    return c < 0x80 && kMarkup.find(static_cast<char>(c)) != std::string_view::npos
               ? static_cast<char16_t>(kStandInBase + c)
               : c;
}

QByteArray UnmaskedMarkup(const QByteArray& svg) {
    static constexpr std::string_view kCdataStart = "<![CDATA[";
    static constexpr std::string_view kCdataEnd = "]]>";
    const std::string_view in(svg.constData(), static_cast<std::size_t>(svg.size()));
    QByteArray out;
    out.reserve(svg.size());
    for (std::size_t at = 0; at < in.size();) {
        // The masked text holds no '<' and no ']', so every section marker is the converter's.
        if (in.compare(at, kCdataStart.size(), kCdataStart) == 0) {
            at += kCdataStart.size();
            continue;
        }
        if (in.compare(at, kCdataEnd.size(), kCdataEnd) == 0) {
            at += kCdataEnd.size();
            continue;
        }
        // A stand-in in UTF-8: U+E000 to U+E07F are EE 80..81 80..BF.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
        if (byte(at) == 0xEE && at + 2 < in.size() && (byte(at + 1) & 0xFE) == 0x80 &&
            (byte(at + 2) & 0xC0) == 0x80) {
            const auto c = static_cast<char>((byte(at + 1) & 0x01) << 6 | (byte(at + 2) & 0x3F));
            if (kMarkup.find(c) != std::string_view::npos) {
                out.append(CharacterReference(c));
                at += 3;
                continue;
            }
        }
        out.append(in[at]);
        ++at;
    }
    return out;
}

}  // namespace lumvault
