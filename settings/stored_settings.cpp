// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/stored_settings.h"

#include <filesystem>
#include <stdexcept>

#include "settings/cfg.h"

namespace lumvault {

// Moves the settings between a TCFG batch and StoredSettings. ReadFrom fills a struct from an open
// batch, and Read and ReadOnly wrap it with a file, the first saving it again, the second not. The
// Write methods only change lines in the caller's batch, so nothing reaches the disk until the
// caller commits it.
void WriteFolder(TCFG& cfg, const std::string& folder) {
    cfg.PutStr(SettingKeys::Folder, folder);
}

StoredSettings StoredSettings::ReadFrom(const TCFG& cfg) {
    StoredSettings s;
    // Each field's initial value serves as its own fallback. A stored "/nil" counts as present and
    // gives an empty string, not the default.
    s.Algo = cfg.GetStr(SettingKeys::Algo, s.Algo);
    s.Mode = cfg.GetInt(SettingKeys::Mode, s.Mode);
    s.Seed = cfg.GetInt64(SettingKeys::Seed, s.Seed);
    s.Magic = cfg.GetInt(SettingKeys::Magic, s.Magic);
    s.Tiff = cfg.GetInt(SettingKeys::Tiff, s.Tiff);
    s.Password = cfg.GetStr(SettingKeys::Password, s.Password);
    s.WebAddress = cfg.GetStr(SettingKeys::WebAddress, s.WebAddress);
    s.Folder = cfg.GetStr(SettingKeys::Folder, s.Folder);
    s.Format = cfg.GetStr(SettingKeys::Format, s.Format);
    s.KeepMetadata = cfg.GetInt(SettingKeys::KeepMetadata, s.KeepMetadata);
    return s;
}

StoredSettings StoredSettings::Read(const std::string& path) {
    TCFG cfg(path);
    StoredSettings s = ReadFrom(cfg);
    // Must follow ReadFrom: Commit clears the batch's lines.
    cfg.Commit();
    return s;
}

StoredSettings StoredSettings::ReadOnly(const std::string& path, std::string* problem) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        if (problem) *problem = "Cannot read the settings file \"" + path + "\": " + ec.message();
        return {};
    }
    // Needed before the batch is opened, because TCFG's constructor creates a missing file.
    if (!std::filesystem::exists(status)) return {};
    try {
        // An existing file is only read: the batch is never committed.
        const TCFG cfg(path);
        return ReadFrom(cfg);
    } catch (const std::runtime_error& error) {
        if (problem == nullptr) throw;
        *problem = error.what();
        return {};
    }
}

void StoredSettings::WriteChoices(TCFG& cfg) const {
    cfg.PutStr(SettingKeys::Algo, Algo);
    cfg.PutInt(SettingKeys::Mode, Mode);
    cfg.PutInt(SettingKeys::Tiff, Tiff);
    WriteSeedAndMagic(cfg);
}

void StoredSettings::WriteFormat(TCFG& cfg) const {
    // GetRaw is also empty for a key stored as "/nil" or with no value, so such a line stays as it
    // is. A stored "classic" is overwritten.
    if (HidesSealed() && cfg.GetRaw(SettingKeys::Format).empty()) return;
    cfg.PutStr(SettingKeys::Format, Format);
}

void StoredSettings::WriteSeedAndMagic(TCFG& cfg) const {
    cfg.PutInt64(SettingKeys::Seed, Seed);
    cfg.PutInt(SettingKeys::Magic, Magic);
}

void StoredSettings::WriteKeepMetadata(TCFG& cfg) const {
    cfg.PutInt(SettingKeys::KeepMetadata, KeepMetadata);
}

void StoredSettings::WriteDialogChoices(TCFG& cfg) const {
    // Compares the meaning, not the number: with 2 stored and 1 here, both keep metadata, so the
    // file's 2 stays.
    const bool keptBefore = ReadFrom(cfg).KeepsMetadata();
    WriteChoices(cfg);
    if (KeepsMetadata() != keptBefore) WriteKeepMetadata(cfg);
    WriteFormat(cfg);
}

int StoredSettings::TiffCompressionIndex() const {
    return Tiff >= 0 && Tiff <= 3 ? Tiff : -1;
}

}  // namespace lumvault
