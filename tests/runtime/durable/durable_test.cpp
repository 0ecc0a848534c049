/*
 * Checks the durable file writers against real files in a temporary directory that each test gets
 * to itself. write_creating_parent makes any missing folders and replaces a file through a
 * temporary, leaving neither a temporary nor changed content behind when it fails.
 * write_new_file_synced creates a file only if none is there. create_directories_synced hands each
 * parent that gained a new folder to a sync callback, here a recorder, so the test can check which
 * directories would be synced.
 */
#include "runtime/durable/durable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zarn::durable::write_creating_parent;
using zarn::durable::write_new_file_synced;

namespace {

class DurableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named after the process id and the test, so tests and parallel runs never
    // share one. Anything an earlier run left there is removed first.
    root_ = fs::temp_directory_path() /
            ("zarn-durable-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Everything in a directory besides the published file is a leaked temporary.
  static int entries(const fs::path& dir) {
    // Counts only the direct entries of dir, without descending into them.
    return static_cast<int>(std::distance(fs::directory_iterator(dir), {}));
  }

  fs::path root_;
};

TEST_F(DurableTest, CreatesMissingParentsAndReplacesWithoutLeavingTemporaries) {
  auto target = root_ / "a" / "b" / "shot.png";
  ASSERT_TRUE(write_creating_parent(target, std::string_view("first")));
  EXPECT_EQ(read(target), "first");
  ASSERT_TRUE(write_creating_parent(target, std::string_view("second, longer")));
  EXPECT_EQ(read(target), "second, longer");
  // Only the replaced file itself is left; a leaked temporary would make the count 2.
  EXPECT_EQ(entries(target.parent_path()), 1);
}

TEST_F(DurableTest, FailureLeavesPreviousContentAndNoTemporary) {
  // A directory at the destination makes the rename fail after the temporary was written.
  auto target = root_ / "taken";
  fs::create_directories(target / "inner");
  auto result = write_creating_parent(target, std::string_view("bytes"));
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message.find("taken"), std::string::npos);
  // The inner entry still being there shows that the directory was not replaced.
  EXPECT_TRUE(fs::is_directory(target / "inner"));
  // Only "taken" is left in root_, so the temporary written before the failed rename was removed.
  EXPECT_EQ(entries(root_), 1);
}

TEST_F(DurableTest, ParentThatIsAFileIsAnError) {
  auto file = root_ / "plain";
  ASSERT_TRUE(write_creating_parent(file, std::string_view("x")));
  // A regular file cannot serve as a parent folder, so the write fails and the file keeps its
  // content.
  EXPECT_FALSE(write_creating_parent(file / "child.txt", std::string_view("y")));
  EXPECT_EQ(read(file), "x");
}

TEST_F(DurableTest, ExclusiveCreateRefusesAnExistingFile) {
  auto path = root_ / "exclusive.tmp";
  std::string_view bytes = "one";
  // write_new_file_synced takes raw bytes, so the characters are viewed as a span of std::byte.
  auto span = std::as_bytes(std::span(bytes.data(), bytes.size()));
  ASSERT_TRUE(write_new_file_synced(path, span));
  auto again = write_new_file_synced(path, span);
  ASSERT_FALSE(again);
  // The second call reports file_exists and leaves the first call's bytes in place.
  EXPECT_EQ(again.error().code, std::errc::file_exists);
  EXPECT_EQ(read(path), "one");
}

TEST_F(DurableTest, EmptyFileNameIsRefused) {
  // Appending "" gives a path that ends in a separator, whose file name is empty.
  EXPECT_FALSE(write_creating_parent(root_ / "", std::string_view("x")));
}

// Directories are synced through a recorder, since a real fsync shows nothing afterwards.
std::vector<fs::path> synced_directories;
// Stands in for a directory sync. It appends each directory it is handed, in call order, and
// always succeeds. Tests clear the shared vector before use.
std::expected<void, zarn::durable::Error> record_sync(const fs::path& dir) {
  synced_directories.push_back(dir);
  return {};
}

TEST_F(DurableTest, EveryCreatedFolderIsSyncedIntoItsParent) {
  synced_directories.clear();
  ASSERT_TRUE(zarn::durable::create_directories_synced(root_ / "a" / "b" / "c", record_sync));
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b" / "c"));
  // Creating a/b/c syncs, from the top down, each parent that gained a folder: root_ for a, a for
  // b, and a/b for c.
  EXPECT_EQ(synced_directories, (std::vector<fs::path>{root_, root_ / "a", root_ / "a" / "b"}));

  // Folders that exist already are not synced again; only the new one's parent is.
  synced_directories.clear();
  ASSERT_TRUE(zarn::durable::create_directories_synced(root_ / "a" / "b" / "d", record_sync));
  EXPECT_EQ(synced_directories, (std::vector<fs::path>{root_ / "a" / "b"}));
  synced_directories.clear();
  ASSERT_TRUE(zarn::durable::create_directories_synced(root_ / "a", record_sync));
  EXPECT_TRUE(synced_directories.empty());

  // A file in the way is an error, and nothing under it is made.
  std::ofstream(root_ / "file") << "x";
  const auto blocked =
      zarn::durable::create_directories_synced(root_ / "file" / "sub", record_sync);
  ASSERT_FALSE(blocked);
  // The error is not_a_directory, and nothing was synced, so the file in the way was found before
  // any folder was made.
  EXPECT_EQ(blocked.error().code, std::errc::not_a_directory);
  EXPECT_TRUE(synced_directories.empty());
}

}  // namespace
