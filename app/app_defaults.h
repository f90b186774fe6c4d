#pragma once
// Built-in values of the desktop program that the settings file may override.

namespace lumvault {

inline constexpr const char* kProductName = "Lumvault";

// The text the password box starts with while the settings hold no "password" key.
inline constexpr const char* kDefaultPassword = "1234567890";

// The about box's web address while the settings hold no "url" key.
inline constexpr const char* kDefaultWebAddress = "https://lumvault.example.org/";

}  // namespace lumvault
