// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop program's command line: lumvault [--version] [--help] [PICTURE].
#include <QByteArray>
#include <QList>
#include <QString>

namespace lumvault {

struct StartArguments {
    QByteArray Picture;  // the picture to load at start-up: an absolute path's bytes, or empty
    QString Message;     // what to print instead of starting: the version, the help or an error
    int ExitCode = -1;   // 0 or 1 when the program prints Message and ends; -1 to start
};

// arguments as the program receives them, its own name first (after the toolkit has taken its
// own options such as -platform), as bytes: a file name need not be UTF-8. Relative picture names
// are taken from the current folder.
StartArguments ParseStartArguments(const QList<QByteArray>& arguments, const QString& version);

}  // namespace lumvault
