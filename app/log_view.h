// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window's log: every entry is a date-and-time line followed by its message line.
#include <QDateTime>
#include <QPlainTextEdit>
#include <QStringList>

namespace lumvault {

// The system's short date, " / ", and the system's long time.
QString DateTimeLine(const QDateTime& when);

class LogView final : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit LogView(QWidget* parent);

    void Add(const QString& message);
    // The message lines, oldest first, without their date-and-time lines.
    QStringList Messages() const;
};

}  // namespace lumvault
