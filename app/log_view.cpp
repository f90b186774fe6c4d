// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/log_view.h"

#include <QLocale>
#include <QScrollBar>
#include <QTextBlock>

namespace lumvault {

// Keeps a read-only text view in which each Add writes two blocks, the date line and then the
// message. Messages depends on that pairing: it reads the odd-numbered blocks, so after two
// entries it returns blocks 1 and 3. An empty log still has one block, number 0, and so gives an
// empty list. A line break inside a message would upset the count.
QString DateTimeLine(const QDateTime& when) {
    const QLocale system = QLocale::system();
    return system.toString(when.date(), QLocale::ShortFormat) + QStringLiteral(" / ") +
           system.toString(when.time(), QLocale::LongFormat);
}

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Log"));
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    viewport()->setCursor(Qt::ArrowCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    QFont text = font();
    text.setPixelSize(11);
    setFont(text);
}

void LogView::Add(const QString& message) {
    // A log not yet on screen leaves the focus alone, as when the window logs a settings problem
    // while it is being built.
    if (focusPolicy() != Qt::NoFocus && isVisible()) setFocus();
    appendPlainText(DateTimeLine(QDateTime::currentDateTime()));
    appendPlainText(message);
    // Newest line in sight.
    QTextCursor end = textCursor();
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QStringList LogView::Messages() const {
    QStringList messages;
    const QTextDocument* text = document();
    // Entries are pairs of blocks; a message never holds a line break of its own.
    for (int block = 1; block < text->blockCount(); block += 2) {
        messages << text->findBlockByNumber(block).text();
    }
    return messages;
}

}  // namespace lumvault
