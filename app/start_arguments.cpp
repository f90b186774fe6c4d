#include "app/start_arguments.h"

#include <QFileInfo>

namespace lumvault {

StartArguments ParseStartArguments(const QStringList& arguments, const QString& version) {
    StartArguments parsed;
    QStringList pictures;
    bool optionsEnded = false;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString& word = arguments.at(at);
        if (!optionsEnded && word == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (word == QStringLiteral("--version") || word == QStringLiteral("-v"))) {
            parsed.Message = QStringLiteral("lumvault %1\n").arg(version);
            parsed.ExitCode = 0;
            return parsed;
        } else if (!optionsEnded &&
                   (word == QStringLiteral("--help") || word == QStringLiteral("-h"))) {
            parsed.Message = QStringLiteral(
                "Usage: lumvault [PICTURE]\n\n"
                "Opens the window that hides a file inside the pixels of a picture and gets it\n"
                "back, loading PICTURE when one is given. The command-line program lumvault-cli\n"
                "does the same for scripts.\n\n"
                "  -h, --help     show this help and end\n"
                "  -v, --version  show the version and end\n");
            parsed.ExitCode = 0;
            return parsed;
        } else if (!optionsEnded && word.startsWith(u'-') && word.size() > 1) {
            parsed.Message = QStringLiteral(
                                 "lumvault: unknown option %1\n"
                                 "Usage: lumvault [PICTURE]\n")
                                 .arg(word);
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
    if (!pictures.isEmpty()) parsed.Picture = QFileInfo(pictures.constFirst()).absoluteFilePath();
    return parsed;
}

}  // namespace lumvault
