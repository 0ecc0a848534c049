/*
 * Opens ZIP fixtures from a file or from memory and reads entries whole or streamed. The cases
 * check case-insensitive entry names and the limits on entry count, on bytes inflated per entry
 * and on bytes inflated in total.
 */
#include "interchange/package/zip_reader.h"

#include <gtest/gtest.h>

#include "fixture_files.h"

namespace quillo {
namespace {

using quillo::testing::fixture;

// Streams an entry through a callback that only adds up chunk sizes, and returns the byte total or
// the reader's error text.
std::expected<std::uint64_t, std::string> drain(ZipReader& zip, std::string_view entry) {
  std::uint64_t bytes = 0;
  auto done = zip.stream(entry, [&](std::string_view chunk) -> std::expected<void, std::string> {
    bytes += chunk.size();
    return {};
  });
  if (!done) return std::unexpected(done.error());
  return bytes;
}

TEST(ZipReader, ReadsEntriesWhateverTheCaseOfTheirNames) {
  auto zip = ZipReader::open_file(fixture("small.zip"));
  ASSERT_TRUE(zip) << zip.error();
  EXPECT_TRUE(zip->contains("dir/part.xml"));
  auto content = zip->read("DIR/PART.XML");
  ASSERT_TRUE(content) << content.error();
  EXPECT_EQ(content->size(), 200'007u);
  EXPECT_EQ(zip->read("missing.xml").error(), "the package has no entry missing.xml");
}

TEST(ZipReader, OpensFromMemory) {
  const auto bytes = quillo::testing::read_bytes(fixture("small.zip"));
  auto zip = ZipReader::open_memory(bytes);
  ASSERT_TRUE(zip) << zip.error();
  EXPECT_EQ(drain(*zip, "Dir/Part.xml").value(), 200'007u);
}

TEST(ZipReader, RefusesHostileArchives) {
  const struct {
    const char* file;
    const char* entry;
    const char* message_start;
  } cases[] = {
      {"bomb_entry.zip", "big.xml", "big.xml inflates to more than 256 MiB"},
      {"bomb_lying_header.zip", "big.xml", "big.xml inflates to more than 256 MiB"},
      {"many_entries.zip", nullptr, "the archive has more than 10000 entries"},
      {"truncated.zip", nullptr, "the file is not a readable ZIP archive: "},
  };
  for (const auto& c : cases) {
    auto zip = ZipReader::open_file(fixture(c.file));
    std::string message;
    if (!zip) {
      message = zip.error();
    } else if (c.entry != nullptr) {
      auto drained = drain(*zip, c.entry);
      if (!drained) message = drained.error();
    }
    // Messages are matched by their start because the unreadable-archive error carries detail
    // after the colon. Cases with no entry expect open_file itself to fail.
    EXPECT_TRUE(message.starts_with(c.message_start)) << c.file << ": " << message;
  }
}

TEST(ZipReader, BoundsTheBytesInflatedOverAllEntries) {
  auto zip = ZipReader::open_file(fixture("bomb_total.zip"));
  ASSERT_TRUE(zip) << zip.error();
  EXPECT_TRUE(drain(*zip, "part0.xml"));
  EXPECT_TRUE(drain(*zip, "part1.xml"));
  // The total limit is kept in the ZipReader across calls: the first two entries stream in full,
  // and the third pushes the running total past 512 MiB.
  EXPECT_EQ(drain(*zip, "part2.xml").error(), "the archive inflates to more than 512 MiB in all");
}

}  // namespace
}  // namespace quillo
