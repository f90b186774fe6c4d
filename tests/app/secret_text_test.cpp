// SPDX-License-Identifier: GPL-2.0-or-later
// A password taken from a prompt: the bytes the cipher layer gets, and nothing left of them in
// the object once it goes.
#include "app/secret_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace lumvault {
namespace {

TEST(SecretText, GivesTheUtf8BytesAndLeavesNoneBehind) {
    const QString typed = QStringLiteral("p\u00e4ss w\u00f6rd");
    const std::string expected = typed.toStdString();

    // Short enough to sit inside the object, so the object's own storage shows what is left.
    alignas(SecretText) unsigned char storage[sizeof(SecretText)];
    auto* secret = new (storage) SecretText(typed);
    EXPECT_EQ(secret->Bytes(), expected);
    secret->~SecretText();
    const auto* begin = storage;
    const auto* end = storage + sizeof storage;
    EXPECT_EQ(std::search(begin, end, expected.begin(), expected.end()), end);
    // The caller's own copy of the text is the caller's; it is left as it was.
    EXPECT_EQ(typed, QStringLiteral("p\u00e4ss w\u00f6rd"));
}

}  // namespace
}  // namespace lumvault
