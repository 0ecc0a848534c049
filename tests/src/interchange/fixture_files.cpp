/*
 * Generates fixture files on demand, in one temporary folder per test process. fixture_folder()
 * creates that folder with mkdtemp on first use and registers its removal at exit. fixture() runs
 * make_fixtures.py for a name the first time it is asked for, then returns the path. read_bytes
 * returns a file's whole content.
 */
#include "fixture_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include <fmt/format.h>

namespace quillo::testing {
namespace {

const std::filesystem::path& fixture_folder() {
  // The lambda runs once, on the first call, so every fixture shares this folder.
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillo-import-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in pattern's own buffer, so pattern then holds the created path.
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    // At exit, fixture_folder() returns the already built static path. Removal errors are ignored.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(fixture_folder(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

std::filesystem::path fixture(std::string_view name) {
  // std::less<> lets contains() take the string_view without building a std::string.
  static std::set<std::string, std::less<>> made;
  const auto path = fixture_folder() / name;
  if (!made.contains(name)) {
    const auto command = fmt::format("/usr/bin/python3 '{}/make_fixtures.py' '{}' '{}'",
                                     QUILLO_TEST_DATA_DIR, fixture_folder().string(), name);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // The name is recorded even when the script failed, so a later call returns the path without
    // running it again.
    made.emplace(name);
  }
  return path;
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps the bytes exactly, with no line-end translation.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quillo::testing
