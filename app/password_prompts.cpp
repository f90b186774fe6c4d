// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/password_prompts.h"

#include "app/secret_text.h"

namespace lumvault {
namespace {

// Passwords are asked for through the caller's Prompter and handed back as typed, with nothing
// kept between calls. On the hiding path, a non-empty entry that is not returned is moved into a
// SecretText, whose destructor overwrites it.
const QString kCaption = QStringLiteral("Input password");
const QString kPrompt = QStringLiteral("password: ");

}  // namespace

std::optional<QString> AskNewPassword(Prompter& prompter, const QString& preset) {
    for (;;) {
        std::optional<QString> first = prompter.Password(kCaption, kPrompt, preset);
        if (!first) return std::nullopt;
        if (first->isEmpty()) {
            prompter.Message(MessageKind::Error, kCaption,
                             QStringLiteral("The password is empty. Anyone could reveal a file "
                                            "hidden without one.\r\nPlease type a password."));
            continue;
        }
        std::optional<QString> second =
            prompter.Password(QStringLiteral("Repeat the password"), kPrompt, preset);
        if (!second) {
            const SecretText forget(std::move(*first));
            return std::nullopt;
        }
        // Must come before the move below, which takes the text out of second.
        const bool same = *first == *second;
        const SecretText forgetRepeat(std::move(*second));
        // forgetRepeat goes out of scope on this return as well as on a mismatch, so the repeat is
        // overwritten either way.
        if (same) return first;
        const SecretText forget(std::move(*first));
        prompter.Message(MessageKind::Error, kCaption,
                         QStringLiteral("The two passwords differ.\r\nPlease type the password "
                                        "again."));
    }
}

std::optional<QString> AskPassword(Prompter& prompter, const QString& preset) {
    return prompter.Password(kCaption, kPrompt, preset);
}

}  // namespace lumvault
