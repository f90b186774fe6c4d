// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/secret_text.h"

#include <utility>

#include "platform/secure_wipe.h"

namespace lumvault {

SecretText::SecretText(QString text) : text_(std::move(text)), bytes_(text_.toStdString()) {}

SecretText::~SecretText() {
    SecureZero(bytes_.data(), bytes_.size());
    // Writable access detaches a text still shared with the prompt; ours is then the copy
    // overwritten.
    SecureZero(text_.data(), static_cast<std::size_t>(text_.size()) * sizeof(QChar));
}

}  // namespace lumvault
