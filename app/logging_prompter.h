// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Hands every prompt on to another prompter, and writes every error it shows to the log first,
// so the log tells the whole story of the work.
#include <functional>

#include "app/prompter.h"

namespace lumvault {

class LoggingPrompter final : public Prompter {
  public:
    LoggingPrompter(Prompter& user, std::function<void(const QString&)> log)
        : user_(user), log_(std::move(log)) {}

    std::optional<QString> OpenFile(const OpenRequest& request) override {
        return user_.OpenFile(request);
    }
    std::optional<QString> SaveFile(const SaveRequest& request) override {
        return user_.SaveFile(request);
    }
    std::optional<QString> Password(const QString& caption, const QString& prompt,
                                    const QString& preset) override {
        return user_.Password(caption, prompt, preset);
    }
    void Message(MessageKind kind, const QString& caption, const QString& text) override;
    bool YesNo(const QString& caption, const QString& text) override {
        return user_.YesNo(caption, text);
    }
    SaveChoice SaveDiscardCancel(const QString& caption, const QString& text) override {
        return user_.SaveDiscardCancel(caption, text);
    }

  private:
    Prompter& user_;
    std::function<void(const QString&)> log_;
};

// The log line of an error box: "caption: text", the text's line breaks turned into spaces (a
// log message is one line).
QString ErrorLogLine(const QString& caption, const QString& text);

}  // namespace lumvault
