// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The prompts as the user sees them: Qt's file dialogs, input box and message boxes.
#include <QPointer>
#include <QWidget>

#include "app/prompter.h"

namespace lumvault {

class QtPrompter final : public Prompter {
  public:
    // Dialogs open over the owner once it is set; before that they stand alone.
    void SetOwner(QWidget* owner) { owner_ = owner; }

    std::optional<QString> OpenFile(const OpenRequest& request) override;
    std::optional<QString> SaveFile(const SaveRequest& request) override;
    std::optional<QString> Password(const QString& caption, const QString& prompt,
                                    const QString& preset) override;
    void Message(MessageKind kind, const QString& caption, const QString& text) override;
    bool YesNo(const QString& caption, const QString& text) override;
    SaveChoice SaveDiscardCancel(const QString& caption, const QString& text) override;

  private:
    void GiveFocusBack() const;

    QPointer<QWidget> owner_;
};

}  // namespace lumvault
