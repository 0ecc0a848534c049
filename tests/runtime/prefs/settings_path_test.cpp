/*
 * Checks how the settings file location is chosen: a non-empty config home wins, otherwise the
 * home directory plus ".config" is used, and with neither there is no path; settings_path reads
 * both values from the environment.
 */
#include "runtime/prefs/settings_path.h"

#include <gtest/gtest.h>

namespace zarn::prefs {
namespace {

TEST(SettingsPath, ConfigHomeThenHomeThenNothing) {
  EXPECT_EQ(settings_path_from("/cfg", "/home/u"),
            std::filesystem::path("/cfg/zarn/settings.json"));
  EXPECT_EQ(settings_path_from("", "/home/u"),
            std::filesystem::path("/home/u/.config/zarn/settings.json"));
  EXPECT_EQ(settings_path_from(nullptr, "/home/u"),
            std::filesystem::path("/home/u/.config/zarn/settings.json"));
  EXPECT_EQ(settings_path_from("/cfg", nullptr), std::filesystem::path("/cfg/zarn/settings.json"));
  // A null and an empty value are treated alike as unset, so with neither directory available the
  // result is nullopt rather than a relative path.
  EXPECT_EQ(settings_path_from(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(settings_path_from("", ""), std::nullopt);
}

TEST(SettingsPath, ReadsTheEnvironment) {
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(settings_path(), std::filesystem::path("/tmp/xdg-test/zarn/settings.json"));
  ::setenv("XDG_CONFIG_HOME", "", 1);
  ::setenv("HOME", "/tmp/home-test", 1);
  EXPECT_EQ(settings_path(), std::filesystem::path("/tmp/home-test/.config/zarn/settings.json"));
}

}  // namespace
}  // namespace zarn::prefs
