// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file as the programs read it: any bytes as the file, every key read as a number
// and as text, two values changed, the batch committed and the file read back.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ignore_case.h"
#include "settings/cfg.h"
#include "settings/stored_settings.h"
#include "tests/fuzz/scratch_file.h"

namespace {

using lumvault::fuzz::Require;

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using lumvault::SettingKeys;
    const std::string path = lumvault::fuzz::WriteScratchFile("lumvault.seed", data, size);

    std::vector<std::string> written;
    {
        lumvault::TCFG cfg(path);
        for (const char* key : {SettingKeys::Algo, SettingKeys::Magic, SettingKeys::Mode,
                                SettingKeys::Seed, SettingKeys::Tiff, SettingKeys::Password}) {
            (void)cfg.GetInt(key, 7);
            (void)cfg.GetInt64(key, 7);
            (void)cfg.GetStr(key, "default");
            (void)cfg.GetRaw(key);
        }
        // What the programs write back must read back as itself in the same batch.
        const std::int32_t magic = cfg.GetInt(SettingKeys::Magic, 218893578) ^ 0x5A5A;
        const std::int64_t seed = cfg.GetInt64(SettingKeys::Seed, -1) ^ 0x0102030405060708;
        cfg.PutInt(SettingKeys::Magic, magic);
        cfg.PutInt64(SettingKeys::Seed, seed);
        Require(cfg.GetInt(SettingKeys::Magic, 0) == magic, "a written int reads back");
        Require(cfg.GetInt64(SettingKeys::Seed, 0) == seed, "a written int64 reads back");
        written = cfg.Lines();
        cfg.Commit();
    }

    // Commit sorts the lines and loses, adds or changes none of them.
    const lumvault::TCFG again(path);
    Require(Sorted(again.Lines()) == Sorted(written), "commit keeps every line");
    Require(std::is_sorted(again.Lines().begin(), again.Lines().end(), lumvault::LessIgnoreCase),
            "commit sorts the lines ignoring case");
    return 0;
}
