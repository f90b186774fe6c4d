// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// libemf2svg writes the text and font names of an Enhanced Metafile into its SVG as they are:
// text inside a CDATA section and a font's name inside an attribute, so a "]]>" or a quote in
// them would end that section or attribute and let the file write SVG of its own. The copy for
// the converter carries the characters that could do so as private-use stand-ins, and the
// converter's SVG has them put back as character references.
#include <QByteArray>

namespace lumvault {

// The stand-in for a character of markup (< > & " ' ]); other characters are returned as they
// are.
char16_t MaskedMarkup(char16_t c);

// The converter's SVG with its CDATA sections turned into plain character data and every
// stand-in written as the character reference of the character it stands for.
QByteArray UnmaskedMarkup(const QByteArray& svg);

}  // namespace lumvault
