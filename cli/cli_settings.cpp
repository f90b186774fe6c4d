#include "cli/cli_settings.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "cli/arguments.h"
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
std::optional<std::string> DesktopSettingsFile(const ChoiceOptions& options) {
    if (const auto& given = options.Settings) {
        if (!std::filesystem::exists(*given)) throw UsageError("no settings file '" + *given + "'");
        return *given;
    }
    const std::string besideUs = SettingsFilePath(ExecutableFolder() + "/lumvault");
    if (std::filesystem::exists(besideUs)) return besideUs;
    return std::nullopt;
}

}  // namespace

void AddChoiceOptions(OptionTable& table, ChoiceOptions& options) {
    table.Optional(options.Cipher, "cipher", "NAME", "cipher display name or class name");
    table.Optional(options.Mode, "mode", ModeChoices(), "chaining mode");
    table.Optional(options.Seed, "seed", "a,b,c,d,e,f,g,h", "bit seed, a permutation of 0..7");
    table.Optional(options.Magic, "magic", "N", "magic number, a signed 32-bit number");
    table.Optional(options.Settings, "settings", "FILE", "read the defaults from this settings file");
}

HideRevealChoices ResolveChoices(const ChoiceOptions& options) {
    HideRevealChoices choices;
    ContainerSettings& c = choices.Container;
    if (auto file = DesktopSettingsFile(options)) {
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
    if (const auto& name = options.Cipher) {
        (void)ParseCipher(*name);
        c.CipherName = *name;
    }
    if (const auto& mode = options.Mode) c.Mode = ParseMode(*mode);
    if (const auto& seed = options.Seed) c.Seed = ParseSeed(*seed);
    if (const auto& magic = options.Magic) c.Magic = ParseInt32(*magic, "--magic");
    return choices;
}

}  // namespace lumvault::cli
