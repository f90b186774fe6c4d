#pragma once
// The desktop program's command line: lumvault [--version] [--help] [PICTURE].
#include <QString>
#include <QStringList>

namespace lumvault {

struct StartArguments {
    QString Picture;    // the picture to load at start-up, as an absolute path; empty when none
    QString Message;    // what to print instead of starting: the version, the help or an error
    int ExitCode = -1;  // 0 or 1 when the program prints Message and ends; -1 to start
};

// arguments as the program receives them, its own name first (after the toolkit has taken its
// own options such as -platform). Relative picture names are taken from the current folder.
StartArguments ParseStartArguments(const QStringList& arguments, const QString& version);

}  // namespace lumvault
