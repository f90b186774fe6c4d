// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/start_arguments.h"

#include <QFile>
#include <filesystem>

namespace lumvault {

// Sorts the command line into an answer to print or a picture to load, and leaves ExitCode at -1
// when the program is to start. The loop returns at the first version, help or unknown option it
// meets, so such a word wins over a surplus of pictures: "a.png b.png --help" prints the help and
// ends with 0. Only once every word has been read are the pictures counted.
StartArguments ParseStartArguments(const QList<QByteArray>& arguments, const QString& version) {
    StartArguments parsed;
    QList<QByteArray> pictures;
    bool optionsEnded = false;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QByteArray& word = arguments.at(at);
        // Only the first "--" is swallowed. Every word after it is a picture name, even another
        // "--" or one that starts with a dash.
        if (!optionsEnded && word == QByteArrayLiteral("--")) {
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (word == QByteArrayLiteral("--version") || word == QByteArrayLiteral("-v"))) {
            parsed.Message = QStringLiteral("lumvault %1\n").arg(version);
            parsed.ExitCode = 0;
            return parsed;
        } else if (!optionsEnded &&
                   (word == QByteArrayLiteral("--help") || word == QByteArrayLiteral("-h"))) {
            parsed.Message = QStringLiteral(
                "Usage: lumvault [PICTURE]\n\n"
                "Opens the window that hides a file inside the pixels of a picture and gets it\n"
                "back, loading PICTURE when one is given. The command-line program lumvault-cli\n"
                "does the same for scripts.\n\n"
                "  -h, --help     show this help and end\n"
                "  -v, --version  show the version and end\n");
            parsed.ExitCode = 0;
            return parsed;
        } else if (!optionsEnded && word.startsWith('-') && word.size() > 1) {
            // A lone "-" fails the size test and falls through to the picture names.
            parsed.Message = QStringLiteral(
                                 "lumvault: unknown option %1\n"
                                 "Usage: lumvault [PICTURE]\n")
                                 .arg(QFile::decodeName(word));
            parsed.ExitCode = 1;
            return parsed;
        } else {
            pictures << word;
        }
    }
    if (pictures.size() > 1) {
        parsed.Message = QStringLiteral(
            "lumvault: one picture at a time\n"
            "Usage: lumvault [PICTURE]\n");
        parsed.ExitCode = 1;
        return parsed;
    }
    if (!pictures.isEmpty()) {
        // Made absolute on the bytes: the name, or the current folder's, need not be UTF-8.
        const std::filesystem::path given(pictures.constFirst().toStdString());
        // Works on the path's text, so the picture need not exist yet: "../a.png" given in
        // /home/u/pics becomes /home/u/a.png.
        parsed.Picture =
            QByteArray::fromStdString(std::filesystem::absolute(given).lexically_normal().string());
    }
    return parsed;
}

}  // namespace lumvault
