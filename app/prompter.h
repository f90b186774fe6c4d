// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Every question the program asks and every box it shows goes through this interface, so that
// the commands can be driven by tests that answer in place of a user.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lumvault {

// One entry of a file dialog's type list: the text shown and the patterns it matches.
struct FileFilter {
    QString Shown;
    QStringList Patterns;
};

enum class MessageKind {
    Plain,        // the application's simple box: application title, no icon
    Information,  // information icon
    Error,        // error icon
};

// The answers to "save the work first?".
enum class SaveChoice { Save, Discard, Cancel };

struct OpenRequest {
    QString Title;
    QList<FileFilter> Filters;
    QString FileName;  // selected at the start when set (a full path)
    QString Folder;    // where the dialog starts when no file name is set
};

struct SaveRequest {
    QString Title;
    QList<FileFilter> Filters;
    QString FileName;
    QString Folder;       // where the dialog starts; a file name without a folder goes there
    int FilterIndex = 1;  // 1-based entry shown first
    // Told the 1-based index each time the user switches the type list.
    std::function<void(int)> OnTypeChange;
};

class Prompter {
  public:
    virtual ~Prompter() = default;

    // The chosen existing file, or nothing when cancelled.
    virtual std::optional<QString> OpenFile(const OpenRequest& request) = 0;
    // The chosen name, or nothing when cancelled. Never asks before overwriting.
    virtual std::optional<QString> SaveFile(const SaveRequest& request) = 0;
    // The typed text (masked while typed), or nothing when cancelled.
    virtual std::optional<QString> Password(const QString& caption, const QString& prompt,
                                            const QString& preset) = 0;
    virtual void Message(MessageKind kind, const QString& caption, const QString& text) = 0;
    // True for Yes.
    virtual bool YesNo(const QString& caption, const QString& text) = 0;
    // Save, Discard or Cancel; closing the box is Cancel.
    virtual SaveChoice SaveDiscardCancel(const QString& caption, const QString& text) = 0;
};

}  // namespace lumvault
