// SPDX-License-Identifier: GPL-2.0-or-later
// Where the settings file lives: beside the executable when its folder is writable, otherwise in
// the user's configuration folder.
#include "settings/program_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/hex.h"

namespace lumvault {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
  public:
    EnvGuard(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsFilePath, BesideAnExecutableInAWritableFolder) {
    test::TempDir dir;
    const std::string exe = (dir / "lumvault").string();
    EXPECT_EQ(SettingsFilePath(exe), exe + ".seed");
    // A bare name lives in the current folder.
    if (::access(".", W_OK) == 0) {
        EXPECT_EQ(SettingsFilePath("lumvault"), "lumvault.seed");
    }
}

// Only the writing program makes the folder; the file comes with its first batch.
TEST(SettingsFilePath, FallsBackToTheXdgFolderWhichOnlyTheWriterMakes) {
    test::TempDir config;
    const EnvGuard xdg("XDG_CONFIG_HOME", config.Path().string());
    const std::string exe = "/nonexistent-lumvault-folder/bin/lumvault";
    const std::string expected = (config / "lumvault" / "lumvault.seed").string();
    EXPECT_EQ(SettingsFilePath(exe), expected);
    EXPECT_FALSE(fs::exists(config / "lumvault"));
    EXPECT_EQ(SettingsFilePathForWriting(exe), expected);
    EXPECT_TRUE(fs::is_directory(config / "lumvault"));
    EXPECT_FALSE(fs::exists(expected));
    EXPECT_FALSE(fs::exists("/nonexistent-lumvault-folder"));
}

TEST(SettingsFilePath, ARelativeXdgFolderIsIgnoredForHomeConfig) {
    test::TempDir home;
    const EnvGuard xdg("XDG_CONFIG_HOME", std::string("relative/config"));
    const EnvGuard homeVar("HOME", home.Path().string());
    EXPECT_EQ(SettingsFilePathForWriting("/nonexistent-lumvault-folder/lumvault"),
              (home / ".config" / "lumvault" / "lumvault.seed").string());
    EXPECT_TRUE(fs::is_directory(home / ".config" / "lumvault"));
    EXPECT_FALSE(fs::exists("relative"));
}

TEST(SettingsFilePath, NeverInTheSharedTemporaryFolder) {
    // Without XDG_CONFIG_HOME and HOME the account's home folder gives the configuration folder;
    // other users can plant files in the temporary folder, so it is never used.
    test::TempDir tmp;
    const EnvGuard xdg("XDG_CONFIG_HOME", std::nullopt);
    const EnvGuard home("HOME", std::nullopt);
    const EnvGuard tmpdir("TMPDIR", tmp.Path().string());
    const std::string path = SettingsFilePath("/nonexistent-lumvault-folder/lumvault");
    EXPECT_EQ(path.find(tmp.Path().string()), std::string::npos) << path;
    EXPECT_EQ(path.find(fs::temp_directory_path().string() + "/lumvault"), std::string::npos)
        << path;
}

TEST(SettingsFilePath, AnInstalledProgramKeepsItsSettingsWithTheUser) {
    // Installed in a folder the package manager owns, the program writes nothing beside itself,
    // even where it could (run as root).
    test::TempDir config;
    const EnvGuard xdg("XDG_CONFIG_HOME", config.Path().string());
    for (const char* exe : {"/usr/bin/lumvault", "/usr/local/bin/lumvault", "/bin/lumvault"}) {
        SCOPED_TRACE(exe);
        EXPECT_EQ(SettingsFilePath(exe), (config / "lumvault" / "lumvault.seed").string());
    }
}

}  // namespace
}  // namespace lumvault
