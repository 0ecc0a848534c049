/*
 * Tests how the workbook file path is built from XDG_DATA_HOME and HOME, that the environment is
 * read again on each call, and how a path is shortened for display.
 */
#include "persist/workbook_path.h"

#include <gtest/gtest.h>

#include "model/path_display.h"
#include "persist/persistence_schedule.h"
#include "persist_fixture.h"

namespace quillo {
namespace {

using testing::ScopedEnv;

TEST(WorkbookPath, DataDirectoryRule) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> want;
  };
  // A non-empty XDG_DATA_HOME is used as given, even when relative. An empty or unset one falls
  // back to HOME/.local/share. Without either there is no path.
  const Case cases[] = {
      {"/data", "/home/u", "/data/zarn/quillo/workbook.automerge"},
      {"relative/dir", "/home/u", "relative/dir/zarn/quillo/workbook.automerge"},  // unchecked
      {"", "/home/u", "/home/u/.local/share/zarn/quillo/workbook.automerge"},
      {nullptr, "/home/u", "/home/u/.local/share/zarn/quillo/workbook.automerge"},
      {nullptr, nullptr, std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(
        fmt::format("xdg={} home={}", c.xdg ? c.xdg : "(unset)", c.home ? c.home : "(unset)"));
    auto got = workbook_file_path_from(c.xdg, c.home);
    if (c.want) {
      ASSERT_TRUE(got);
      EXPECT_EQ(got->string(), *c.want);
    } else {
      EXPECT_FALSE(got);
    }
  }
}

TEST(WorkbookPath, ReadsTheEnvironmentOnEveryCall) {
  // The inner scopes end before the later ScopedEnvs are made, so each case sees only its own XDG
  // value. Destruction in reverse order restores HOME last.
  ScopedEnv home("HOME", "/home/someone");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/first");
    EXPECT_EQ(workbook_file_path(), "/first/zarn/quillo/workbook.automerge");
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "");
    EXPECT_EQ(workbook_file_path(), "/home/someone/.local/share/zarn/quillo/workbook.automerge");
  }
  ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv no_home("HOME", std::nullopt);
  EXPECT_EQ(workbook_file_path(), std::nullopt);
  // When no directory can be derived, the job variant turns the missing path into this error text.
  EXPECT_EQ(workbook_file_path_for_job().error(), "no per-user data directory is available");
}

TEST(PathDisplay, LastComponentOrLossyWholePath) {
  // The last component is shown; a trailing slash or "." is skipped to reach it. The root and a
  // path ending in ".." are shown whole. Invalid bytes in an earlier directory do not matter when
  // the last component is valid.
  const std::pair<std::string, std::string> cases[] = {
      {"/data/zarn/quillo/workbook.automerge", "workbook.automerge"},
      {"report.csv", "report.csv"},
      {"/tmp/out/", "out"},
      {"/tmp/out/.", "out"},
      {"/tmp/Übersicht.ods", "Übersicht.ods"},
      {"/", "/"},
      {"/tmp/..", "/tmp/.."},
      {"", ""},
      // An invalid last component shows the whole path, each bad byte replaced.
      {"/tmp/bad\xff.csv", "/tmp/bad\xEF\xBF\xBD.csv"},
      {"/t\xc3/ok.csv", "ok.csv"},
  };
  for (const auto& [path, want] : cases) {
    EXPECT_EQ(path_file_name_display(path), want) << path;
  }
}

}  // namespace
}  // namespace quillo
