// SPDX-License-Identifier: GPL-2.0-or-later
#include "scripted_prompter.h"

#include <gtest/gtest.h>

namespace lumvault::testing {
namespace {

// Moves the next answer into out; false (and a test failure) when the script has none left.
template <class Answer>
bool Take(std::deque<Answer>& answers, const Prompt& prompt, Answer& out) {
    // An empty script is a non-fatal failure: the test goes on and out keeps the caller's starting
    // value, which is nullopt, no or Cancel.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected " << prompt.Kind.toStdString()
                      << " prompt: " << prompt.Caption.toStdString() << " / "
                      << prompt.Text.toStdString();
        return false;
    }
    // Answers are used from the front, in the order the test queued them.
    out = std::move(answers.front());
    answers.pop_front();
    return true;
}

}  // namespace

std::optional<QString> ScriptedPrompter::OpenFile(const OpenRequest& request) {
    Prompt prompt{QStringLiteral("open"), request.Title, request.FileName, {}, request.Filters, 1,
                  MessageKind::Plain,     request.Folder};
    // The prompt is recorded before the hook runs and before an answer is taken, so Prompts also
    // holds a prompt the script had no answer for.
    Prompts.push_back(prompt);
    // OnPrompt is optional; calling an empty std::function would throw.
    if (OnPrompt) OnPrompt(prompt);
    std::optional<QString> answer;
    // The result can be ignored: with no answer left, answer stays nullopt, the same as a
    // cancelled dialog.
    Take(OpenAnswers, prompt, answer);
    return answer;
}

std::optional<QString> ScriptedPrompter::SaveFile(const SaveRequest& request) {
    Prompt prompt{QStringLiteral("save"), request.Title,       request.FileName,   {},
                  request.Filters,        request.FilterIndex, MessageKind::Plain, request.Folder};
    Prompts.push_back(prompt);
    if (OnPrompt) OnPrompt(prompt);
    SaveAnswer answer;
    if (!Take(SaveAnswers, prompt, answer)) return std::nullopt;
    // The type switch is reported before the name is returned, as when a user changes the type and
    // then confirms. It happens even if the scripted name is nothing, so a switch followed by
    // Cancel can be scripted.
    if (answer.SwitchTypeTo != 0 && request.OnTypeChange) request.OnTypeChange(answer.SwitchTypeTo);
    return answer.FileName;
}

std::optional<QString> ScriptedPrompter::Password(const QString& caption, const QString& prompt,
                                                  const QString& preset) {
    Prompt record{QStringLiteral("password"), caption, prompt, preset, {}, 0,
                  MessageKind::Plain,         {}};
    Prompts.push_back(record);
    if (OnPrompt) OnPrompt(record);
    std::optional<QString> answer;
    Take(PasswordAnswers, record, answer);
    return answer;
}

void ScriptedPrompter::Message(MessageKind kind, const QString& caption, const QString& text) {
    // A message needs no answer, so it is recorded without touching a queue and has no effect on
    // Spent.
    Prompt prompt{QStringLiteral("message"), caption, text, {}, {}, 0, kind, {}};
    Prompts.push_back(prompt);
    if (OnPrompt) OnPrompt(prompt);
}

bool ScriptedPrompter::YesNo(const QString& caption, const QString& text) {
    Prompt prompt{QStringLiteral("yesno"), caption, text, {}, {}, 0, MessageKind::Plain, {}};
    Prompts.push_back(prompt);
    if (OnPrompt) OnPrompt(prompt);
    bool yes = false;
    Take(YesNoAnswers, prompt, yes);
    return yes;
}

SaveChoice ScriptedPrompter::SaveDiscardCancel(const QString& caption, const QString& text) {
    Prompt prompt{QStringLiteral("unsaved"), caption, text, {}, {}, 0, MessageKind::Plain, {}};
    Prompts.push_back(prompt);
    if (OnPrompt) OnPrompt(prompt);
    // Cancel is the fallback when the script runs out.
    SaveChoice choice = SaveChoice::Cancel;
    Take(UnsavedAnswers, prompt, choice);
    return choice;
}

std::vector<Prompt> ScriptedPrompter::Of(const QString& kind) const {
    std::vector<Prompt> found;
    for (const Prompt& prompt : Prompts) {
        // Compares the exact kind string; an unknown kind gives an empty list.
        if (prompt.Kind == kind) found.push_back(prompt);
    }
    return found;
}

bool ScriptedPrompter::Spent() const {
    return OpenAnswers.empty() && SaveAnswers.empty() && PasswordAnswers.empty() &&
           YesNoAnswers.empty() && UnsavedAnswers.empty();
}

}  // namespace lumvault::testing
