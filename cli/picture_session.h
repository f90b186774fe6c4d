#pragma once
// The picture commands need Qt's image machinery; it runs without a display.
#include <memory>

class QGuiApplication;

namespace lumvault::cli {

// Creates the one application object, always on the offscreen platform, on first use.
void EnsureGuiApplication();

}  // namespace lumvault::cli
