#include "cli/cli_settings.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "crypto/cipher_registry.h"
#include "settings/cfg.h"
#include "settings/program_settings.h"

namespace lumvault::cli {
namespace {

std::string ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// The settings file the desktop program keeps, when there is one; never created from here.
std::optional<std::string> DesktopSettingsFile(const Arguments& args) {
    if (auto given = args.Get("settings")) {
        if (!std::filesystem::exists(*given)) throw UsageError("no settings file '" + *given + "'");
        return *given;
    }
    const std::string besideUs = SettingsFilePath(ExecutableFolder() + "/lumvault");
    if (std::filesystem::exists(besideUs)) return besideUs;
    return std::nullopt;
}

}  // namespace

HideRevealChoices ResolveChoices(const Arguments& args) {
    HideRevealChoices choices;
    ContainerSettings& c = choices.Container;
    if (auto file = DesktopSettingsFile(args)) {
        // An existing file is only read: the batch is never committed.
        TCFG cfg(*file);
        c.CipherName = cfg.GetStr(SettingKeys::Algo, SettingDefaults::Algo);
        const std::int32_t mode = cfg.GetInt(SettingKeys::Mode, SettingDefaults::Mode);
        c.Mode = mode >= 0 && mode <= 4 ? static_cast<TCipherMode>(mode) : TCipherMode::cmCTS;
        c.Seed = UnpackBitSeed(cfg.GetInt64(SettingKeys::Seed, PackBitSeed(DefaultBitSeed)));
        c.Magic = cfg.GetInt(SettingKeys::Magic, SettingDefaults::Magic);
        const std::int32_t tiff = cfg.GetInt(SettingKeys::Tiff, SettingDefaults::Tiff);
        choices.TiffCompressionIndex = tiff >= 0 && tiff <= 3 ? tiff : 0;
    }
    if (auto name = args.Get("cipher")) {
        if (FindCipherClass(*name) == nullptr) {
            std::string valid;
            for (const auto& entry : CipherEntries()) valid += (valid.empty() ? "" : ", ") + entry.Name;
            throw UsageError("unknown cipher '" + *name + "'; valid names: " + valid);
        }
        c.CipherName = *name;
    }
    if (auto mode = args.Get("mode")) c.Mode = ParseMode(*mode);
    if (auto seed = args.Get("seed")) c.Seed = ParseSeed(*seed);
    if (auto magic = args.Get("magic")) c.Magic = ParseInt32(*magic, "--magic");
    return choices;
}

}  // namespace lumvault::cli
