// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's stored settings: every key, its default and its range in one place, the one
// reader and writer of them, and the one conversion to what hide and reveal use. Both programs
// go through here, so they cannot disagree about a stored value.
#include <cstdint>
#include <string>

#include "settings/hiding_containers.h"

namespace lumvault {

class TCFG;

struct SettingKeys {
    static constexpr const char* Algo = "algo";
    static constexpr const char* Magic = "magic";
    static constexpr const char* Mode = "mode";
    static constexpr const char* Seed = "seed";
    static constexpr const char* Tiff = "tiff";
    static constexpr const char* Password = "password";  // the password box's first text
    static constexpr const char* WebAddress = "url";     // the about box's web address
    static constexpr const char* Folder = "folder";      // where the last file dialog was left
    static constexpr const char* Format = "format";  // a word of kHidingContainerRows, for hiding
    // Not 0: the desktop program copies a loaded cover's EXIF and XMP into the saved picture.
    static constexpr const char* KeepMetadata = "keepmeta";
};

struct SettingDefaults {
    static constexpr const char* Algo = "Gost";
    static constexpr std::int32_t Magic = 218893578;  // 0x0D0C0D0A
    static constexpr std::int32_t Mode = 0;
    static constexpr std::int32_t Tiff = 0;
    // Empty: a password built into every copy of the program protects nothing.
    static constexpr const char* Password = "";
    // Empty: no address is opened unless the settings name one.
    static constexpr const char* WebAddress = "";
    // Empty: the desktop program's first file dialog opens in the user's Pictures folder.
    static constexpr const char* Folder = "";
    // Sealed: few samples change, where the picture's texture hides them, and nothing shows
    // without the password, where the classic container fills the top rows and shows its name and
    // size.
    static constexpr const char* Format = HidingContainerWord(HidingContainer::Sealed);
    // Off: EXIF and XMP can tell where and when a photo was taken.
    static constexpr std::int32_t KeepMetadata = 0;
};

// The bit seed 5,2,7,0,3,6,1,4 as the file stores a seed: entry 0 in the lowest byte of one
// 64-bit number. The settings keep numbers and words; what they mean to hide and reveal (the
// chaining mode, the bit seed, the container's settings) is flows/stored_choices.h's.
inline constexpr std::int64_t kDefaultPackedSeed = 0x0401060300070205;

// The stored values as the file holds them. Any stored value is kept as it reads (an old file
// keeps working for reveal); the accessors below say what the commands make of it.
struct StoredSettings {
    std::string Algo = SettingDefaults::Algo;  // empty when stored as "/nil"
    std::int32_t Mode = SettingDefaults::Mode;
    std::int64_t Seed = kDefaultPackedSeed;
    std::int32_t Magic = SettingDefaults::Magic;
    std::int32_t Tiff = SettingDefaults::Tiff;
    std::string Password = SettingDefaults::Password;
    std::string WebAddress = SettingDefaults::WebAddress;
    std::string Folder = SettingDefaults::Folder;
    std::string Format = SettingDefaults::Format;
    std::int32_t KeepMetadata = SettingDefaults::KeepMetadata;  // any value but 0 keeps them

    // Every key from one open batch; an absent key, or a number that does not parse, keeps its
    // default.
    static StoredSettings ReadFrom(const TCFG& cfg);
    // One batch on the file at path: read, then committed (which creates a missing file).
    static StoredSettings Read(const std::string& path);
    // Reads an existing file without writing anything; the defaults when there is no file.
    // When the file cannot be checked or read (a folder on its way that may not be searched,
    // say), the defaults too, and `problem` (when given) says why; it is left empty otherwise.
    static StoredSettings ReadOnly(const std::string& path, std::string* problem = nullptr);

    // The settings dialog's keys, in the order it writes them: algo, mode, tiff, seed, magic.
    void WriteChoices(TCFG& cfg) const;
    // The container chosen for hiding. A file that never held the key gets none for the default
    // (sealed) container, so it keeps only the keys it always had; the classic one is written.
    void WriteFormat(TCFG& cfg) const;
    // What the main window keeps between runs: seed and magic.
    void WriteSeedAndMagic(TCFG& cfg) const;
    // The keepmeta key alone.
    void WriteKeepMetadata(TCFG& cfg) const;
    // Everything the settings dialog chooses: WriteChoices, then keepmeta only when it changes
    // whether the file keeps metadata (a file that never used the key keeps the five keys it
    // always had), then WriteFormat.
    void WriteDialogChoices(TCFG& cfg) const;

    // The TIFF codec index 0..3 (LZW, Deflate, Adobe Deflate, PixarLog); any other stored value
    // gives -1, an uncompressed TIFF.
    int TiffCompressionIndex() const;
    // Whether a loaded cover's EXIF and XMP go into the saved picture: any stored value but 0.
    bool KeepsMetadata() const { return KeepMetadata != 0; }
    // Hiding in the sealed container: an absent key or "sealed"; only "classic" chooses the
    // classic container, and any other value (a hand-edited file) keeps the safe default.
    bool HidesSealed() const { return Format != kClassicFormat; }
    void SetHidesSealed(bool sealed) { Format = sealed ? SettingDefaults::Format : kClassicFormat; }
    static constexpr const char* kClassicFormat = HidingContainerWord(HidingContainer::Classic);
};

// The folder the last file dialog was left in, alone.
void WriteFolder(TCFG& cfg, const std::string& folder);

}  // namespace lumvault
