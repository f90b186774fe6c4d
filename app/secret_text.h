// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A password from a prompt, as the UTF-8 bytes the cipher layer takes. Both the text and its
// bytes are overwritten when the object goes, so no copy of ours outlives the command.
#include <QString>
#include <string>
#include <string_view>

namespace lumvault {

class SecretText final {
  public:
    explicit SecretText(QString text);
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    std::string_view Bytes() const { return bytes_; }

  private:
    QString text_;
    std::string bytes_;
};

}  // namespace lumvault
