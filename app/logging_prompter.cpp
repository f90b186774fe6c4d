// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/logging_prompter.h"

namespace lumvault {

// Copies error messages into a log as single lines before the user's prompter shows them;
// simplified() also trims the text and collapses the runs of spaces the replacements leave.
QString ErrorLogLine(const QString& caption, const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    return caption + QStringLiteral(": ") + line.simplified();
}

void LoggingPrompter::Message(MessageKind kind, const QString& caption, const QString& text) {
    if (kind == MessageKind::Error && log_) log_(ErrorLogLine(caption, text));
    user_.Message(kind, caption, text);
}

}  // namespace lumvault
