// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A prompter that answers from a script the test writes beforehand and records every prompt.
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/prompter.h"

namespace lumvault::testing {

struct Prompt {
    QString Kind;  // "open", "save", "password", "message", "yesno", "unsaved"
    QString Caption;
    QString Text;    // message text, password prompt, or the dialog's proposed file name
    QString Preset;  // the password box's starting text
    QList<FileFilter> Filters;
    int FilterIndex = 0;
    MessageKind Message = MessageKind::Plain;
    QString Folder;  // where a file dialog starts
};

struct SaveAnswer {
    std::optional<QString> FileName;  // nothing: Cancel
    int SwitchTypeTo = 0;             // 1-based type-list entry switched to first; 0: none
};

class ScriptedPrompter final : public Prompter {
  public:
    std::deque<std::optional<QString>> OpenAnswers;
    std::deque<SaveAnswer> SaveAnswers;
    std::deque<std::optional<QString>> PasswordAnswers;
    std::deque<bool> YesNoAnswers;
    std::deque<SaveChoice> UnsavedAnswers;
    // Run at each prompt before it is answered, e.g. to look at the window meanwhile.
    std::function<void(const Prompt&)> OnPrompt;

    std::vector<Prompt> Prompts;

    std::optional<QString> OpenFile(const OpenRequest& request) override;
    std::optional<QString> SaveFile(const SaveRequest& request) override;
    std::optional<QString> Password(const QString& caption, const QString& prompt,
                                    const QString& preset) override;
    void Message(MessageKind kind, const QString& caption, const QString& text) override;
    bool YesNo(const QString& caption, const QString& text) override;
    SaveChoice SaveDiscardCancel(const QString& caption, const QString& text) override;

    // The prompts of one kind, in order.
    std::vector<Prompt> Of(const QString& kind) const;
    // Every answer was used.
    bool Spent() const;
};

}  // namespace lumvault::testing
