// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Some picture formats need Qt's application object; it runs without a display.
#include <string>

namespace lumvault::cli {

// Creates the one application object, always on the offscreen platform, the first time a
// picture of a format that needs it is to be loaded or saved at path (on the main thread).
void EnsureGuiApplicationFor(const std::string& path);

}  // namespace lumvault::cli
