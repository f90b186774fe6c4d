// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/cli_settings.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "cli/arguments.h"
#include "cli/value_lists.h"
#include "crypto/cipher_mode.h"
#include "crypto/cipher_registry.h"
#include "flows/stored_choices.h"
#include "settings/hiding_containers.h"
#include "settings/program_settings.h"
#include "settings/stored_settings.h"

namespace lumvault::cli {
namespace {

std::string ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// The settings the desktop program keeps; never written from here. A --settings file must be
// read. The desktop program's own file is read when it can be; when it cannot be (its folder may
// not be searched, say), the built-in settings are used and standard error says so.
StoredSettings DesktopSettings(const ChoiceOptions& options) {
    if (const auto& given = options.Settings) {
        std::error_code ec;
        if (!std::filesystem::exists(*given, ec) && !ec) {
            throw UsageError("no settings file '" + *given + "'");
        }
        std::string problem;
        StoredSettings stored = StoredSettings::ReadOnly(*given, &problem);
        if (!problem.empty()) throw std::runtime_error(problem);
        return stored;
    }
    std::string problem;
    StoredSettings stored =
        StoredSettings::ReadOnly(SettingsFilePath(ExecutableFolder() + "/lumvault"), &problem);
    if (!problem.empty()) {
        std::cerr << "lumvault-cli: " << problem << "; using the built-in settings\n";
    }
    return stored;
}

}  // namespace

void AddChoiceOptions(OptionTable& table, ChoiceOptions& options) {
    table.Optional(options.Cipher, "cipher", "NAME", "cipher display name or class name");
    table.Choice(options.Mode, "mode", ModeWords(), "chaining mode");
    table.Optional(options.Seed, "seed", "a,b,c,d,e,f,g,h", "bit seed, a permutation of 0..7");
    table.Optional(options.Magic, "magic", "N", "magic number, a signed 32-bit number");
    table.Optional(options.Settings, "settings", "FILE",
                   "read the defaults from this settings file");
}

void AddFormatOption(OptionTable& table, ChoiceOptions& options) {
    table.Choice(options.Format, "format", FormatWords(),
                 "container: sealed (the default: found by the password alone, changes spread "
                 "over the whole picture) or classic");
}

HideRevealChoices ResolveChoices(const ChoiceOptions& options) {
    HideRevealChoices choices;
    ContainerSettings& c = choices.Container;
    const StoredSettings stored = DesktopSettings(options);
    c = ContainerSettingsOf(stored);
    choices.TiffCompressionIndex = stored.TiffCompressionIndex();
    if (const auto& name = options.Cipher) {
        (void)ParseCipher(*name);
        c.CipherName = *name;
    } else {
        // A stored name that names no cipher is refused like a bad --cipher, rather than coding
        // under the manager's default cipher without a word.
        (void)ParseCipher(c.CipherName);
    }
    if (const auto& mode = options.Mode) c.Mode = *mode;
    if (const auto& seed = options.Seed) c.Seed = ParseSeed(*seed);
    if (const auto& magic = options.Magic) c.Magic = ParseInt32(*magic, "--magic");
    choices.Sealed = stored.HidesSealed();
    if (const auto& format = options.Format) choices.Sealed = *format == HidingContainer::Sealed;
    return choices;
}

}  // namespace lumvault::cli
