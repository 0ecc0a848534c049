/*
 * Checks how charts and comment threads stored in the document are read back, and how comment
 * writes and deletes reach them. Entries whose fields have the wrong kind or are out of range are
 * skipped. Replies are kept in a per-sheet "comment_replies" map, and older replies in a thread's
 * own "replies" map, and the reader joins them to their thread by id. After a merge, one sheet key
 * can hold several concurrent "comments" or "comment_replies" maps, and reads, edits and deletes
 * reach all of them. raw_map and put_chart build entries by hand so single fields can be
 * corrupted.
 */
#include <gtest/gtest.h>

#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_values.h"
#include "doc_fixture.h"

namespace quillo::testing {
namespace {

// Writes a chart entry whose fields are all valid: a title, the kind "column" and every coordinate
// 1, so each case can spoil exactly one field.
ObjId put_chart(Document& doc, const ObjId& charts, std::string_view id) {
  const ObjId chart = raw_map(doc, charts, id);
  (void)doc.put(chart, "title", std::string("T"));
  (void)doc.put(chart, "kind", std::string("column"));
  for (const char* key : {"c0", "r0", "c1", "r1"}) (void)doc.put(chart, key, std::int64_t{1});
  return chart;
}

TEST(Charts, InvalidEntriesAreSkippedAndCoordinatesTruncated) {
  struct Case {
    std::string_view key;
    zarn::crdt::Scalar value;
    bool valid;
  };
  // "line" is a kind and "bar" is not; a numeric title is refused. A fractional coordinate is
  // accepted, while a negative one or one above 4294967295 is refused. The largest 32-bit value as
  // unsigned is accepted, and a coordinate given as text is refused.
  const Case cases[] = {
      {"kind", std::string("line"), true},      {"kind", std::string("bar"), false},
      {"title", std::int64_t{3}, false},        {"r0", 2.9, true},
      {"r0", std::int64_t{-1}, false},          {"r0", std::int64_t{4294967296}, false},
      {"r0", std::uint64_t{4294967295u}, true}, {"c1", std::string("1"), false},
  };
  for (const auto& c : cases) {
    Document doc = workbook_with_sheets({kSheetA});
    const ObjId charts = *doc_sheet_submap_or_create(doc, 0, "charts");
    const ObjId chart = put_chart(doc, charts, "b");
    (void)doc.put(chart, c.key, c.value);
    // "b" is written before "a", yet "a" always reads first, so charts come back ordered by id.
    put_chart(doc, charts, "a");
    const auto read = doc_read_charts(doc, 0);
    ASSERT_EQ(read.size(), c.valid ? 2u : 1u) << c.key;
    EXPECT_EQ(read[0].id, "a");
    if (c.valid && c.key == "r0") {
      // Of the two valid r0 cases, the alternative at index 4 is the 2.9 case, which reads as 2 by
      // truncation; the other reads 4294967295 unchanged.
      EXPECT_EQ(read[1].r0, c.value.index() == 4 ? 2u : 4294967295u);
    }
  }
}

TEST(Comments, InvalidThreadsAndRepliesAreSkipped) {
  Document doc = workbook_with_sheets({kSheetA});
  doc_write_comment(doc, 0, {"t1", "ann", "hi", {}, 0, 0, 1, 1, false});
  doc_write_comment(doc, 0, {"t2", "ann", "hi", {}, 0, 0, 0, 0, false});
  // Thread t2 loses its author and t1 gets "resolved" as text instead of a boolean.
  const ObjId comments = doc_sheet_submap(doc, 0, "comments").front();
  (void)doc.delete_key(*doc_lookup_map(doc, comments, "t2"), "author");
  (void)doc.put(*doc_lookup_map(doc, comments, "t1"), "resolved", std::string("true"));
  doc_write_replies(doc, 0, "t1", {"r1", "bob", "yes"});
  // r2 belongs to t2, which is skipped, and r3's body is then replaced by a number.
  doc_write_replies(doc, 0, "t2", {"r2", "bob", "to a skipped thread"});
  doc_write_replies(doc, 0, "t1", {"r3", "bob", "no body"});
  const ObjId replies = doc_sheet_submap(doc, 0, "comment_replies").front();
  (void)doc.put(*doc_lookup_map(doc, replies, "r3"), "body", std::int64_t{0});

  const auto threads = doc_read_comments(doc, 0);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0].id, "t1");
  // A "resolved" field that is not boolean reads as unresolved; the thread itself is kept.
  EXPECT_FALSE(threads[0].resolved);
  EXPECT_EQ(threads[0].replies, (std::vector<CommentReply>{{"r1", "bob", "yes"}}));
}

TEST(Comments, LegacyRepliesJoinCurrentOnesOnceEach) {
  Document doc = workbook_with_sheets({kSheetA});
  doc_write_comment(doc, 0, {"t1", "ann", "hi", {}, 0, 0, 0, 0, false});
  const ObjId thread = *doc_lookup_map(doc, doc_sheet_submap(doc, 0, "comments").front(), "t1");
  // Replies in a thread's own "replies" map are read alongside those in "comment_replies". "bad"
  // has no body, so it is skipped.
  const ObjId legacy = raw_map(doc, thread, "replies");
  for (const char* id : {"r3", "r1"}) {
    const ObjId reply = raw_map(doc, legacy, id);
    (void)doc.put(reply, "author", std::string("old"));
    (void)doc.put(reply, "body", std::string(id));
  }
  (void)doc.put(raw_map(doc, legacy, "bad"), "author", std::string("no body"));
  doc_write_replies(doc, 0, "t1", {"r2", "new", "r2"});
  // A rewrite of the thread copies its legacy replies into "comment_replies".
  doc_write_comment(doc, 0, doc_read_comments(doc, 0)[0]);

  const auto threads = doc_read_comments(doc, 0);
  ASSERT_EQ(threads.size(), 1u);
  // Replies come out ordered by id, each once, though the rewrite stored r1 and r3 in both places.
  EXPECT_EQ(
      threads[0].replies,
      (std::vector<CommentReply>{{"r1", "old", "r1"}, {"r2", "new", "r2"}, {"r3", "old", "r3"}}));
}

TEST(Comments, DeleteRemovesTheThreadAndItsReplies) {
  Document doc = workbook_with_sheets({kSheetA});
  doc_write_comment(doc, 0, {"t1", "ann", "hi", {{"r1", "b", "x"}}, 0, 0, 0, 0, false});
  doc_write_comment(doc, 0, {"t2", "ann", "hi", {{"r2", "b", "y"}}, 0, 0, 0, 0, false});
  doc_delete_comment(doc, 0, "t1");
  const auto threads = doc_read_comments(doc, 0);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0].id, "t2");
  // Deleting t1 also removed r1 from the per-sheet reply map.
  EXPECT_EQ(doc.keys(doc_sheet_submap(doc, 0, "comment_replies").front()),
            std::vector<std::string>{"r2"});

  doc_write_comment(doc, 0, {"t3", "ann", "hi", {{"r3", "b", "z"}}, 0, 0, 0, 0, false});
  doc_write_comment(doc, 0, {"t4", "ann", "hi", {{"r4", "b", "w"}}, 0, 0, 0, 0, false});
  // Several threads go in one call, and an id that names no thread is passed over.
  doc_delete_comments(doc, 0, {"t2", "t4", "absent"});
  EXPECT_EQ(
      doc_read_comments(doc, 0),
      (std::vector<CommentThread>{{"t3", "ann", "hi", {{"r3", "b", "z"}}, 0, 0, 0, 0, false}}));
  EXPECT_EQ(doc.keys(doc_sheet_submap(doc, 0, "comment_replies").front()),
            std::vector<std::string>{"r3"});
}

TEST(Comments, ConcurrentMapsAfterAMergeAllCount) {
  // Two copies that each created "comments" afresh hold two concurrent maps after the merge.
  Document base;
  doc_append_sheet(base, "S", kSheetA);
  const ObjId sheet = sheet_map(base, 0);
  (void)base.delete_key(sheet, "comments");
  base.commit();
  Document left = base.fork();
  Document right = base.fork();
  doc_write_comment(left, 0, {"shared", "left", "from left", {}, 0, 0, 0, 0, false});
  doc_write_comment(left, 0, {"only-left", "left", "l", {}, 0, 0, 0, 0, false});
  doc_write_comment(right, 0, {"shared", "right", "from right", {}, 1, 1, 1, 1, false});
  // A chart on one side shows that deleting comments leaves charts alone.
  doc_write_chart(right, 0, {"chart", "R", ChartKind::Column, 0, 0, 0, 0});
  left.commit();
  right.commit();
  ASSERT_TRUE(left.merge(right));
  const auto maps = doc_sheet_submap(left, 0, "comments");
  ASSERT_EQ(maps.size(), 2u);

  auto threads = doc_read_comments(left, 0);
  ASSERT_EQ(threads.size(), 2u);
  const std::string first_author =
      *text_value(left.get(*doc_lookup_map(left, maps[0], "shared"), "author"));
  EXPECT_EQ(threads[1].id, "shared");
  // Threads are ordered by id, and the merged "shared" thread takes its fields from the first map
  // in the order doc_sheet_submap returns.
  EXPECT_EQ(threads[1].author, first_author);

  doc_edit_comment_body(left, 0, "shared", "edited");
  doc_set_comment_resolved(left, 0, "shared", true);
  // Edits and the resolved flag reach the thread's copy in every concurrent map.
  for (const ObjId& map : maps) {
    const ObjId entry = *doc_lookup_map(left, map, "shared");
    EXPECT_EQ(left.get(entry, "body"), zarn::crdt::Value(std::string("edited")));
    EXPECT_EQ(left.get(entry, "resolved"), zarn::crdt::Value(true));
  }
  doc_edit_comment_body(left, 0, "absent", "x");
  EXPECT_EQ(doc_read_comments(left, 0).size(), 2u);

  doc_delete_comment(left, 0, "shared");
  threads = doc_read_comments(left, 0);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0].id, "only-left");
  // Deleting "shared" removed it from both maps and left the chart.
  EXPECT_EQ(doc_read_charts(left, 0).size(), 1u);
}

TEST(Comments, ConcurrentReplyMapsCountEachIdOnce) {
  Document base;
  doc_append_sheet(base, "S", kSheetA);
  doc_write_comment(base, 0, {"t1", "ann", "hi", {}, 0, 0, 0, 0, false});
  (void)base.delete_key(sheet_map(base, 0), "comment_replies");
  base.commit();
  Document left = base.fork();
  Document right = base.fork();
  for (Document* side : {&left, &right}) {
    const std::string who = side == &left ? "left" : "right";
    doc_write_replies(*side, 0, "t1", {"r1", who, "one"});
    doc_write_replies(*side, 0, "t1", {"r2", who, "two"});
    side->commit();
  }
  // r3 is written on the right only, so it exists in one map.
  doc_write_replies(right, 0, "t1", {"r3", "right", "three"});
  right.commit();
  ASSERT_TRUE(left.merge(right));
  const auto maps = doc_sheet_submap(left, 0, "comment_replies");
  ASSERT_EQ(maps.size(), 2u);
  // The first map's r2 loses its body, so the second map's r2 is the one that counts.
  (void)left.put(*doc_lookup_map(left, maps[0], "r2"), "body", std::int64_t{0});
  const auto author_in = [&](const ObjId& map, std::string_view id) {
    return *text_value(left.get(*doc_lookup_map(left, map, id), "author"));
  };

  const auto threads = doc_read_comments(left, 0);
  ASSERT_EQ(threads.size(), 1u);
  // r1 is read from the first map and r2 from the second, because the first map's r2 now has no
  // valid body.
  EXPECT_EQ(threads[0].replies, (std::vector<CommentReply>{{"r1", author_in(maps[0], "r1"), "one"},
                                                           {"r2", author_in(maps[1], "r2"), "two"},
                                                           {"r3", "right", "three"}}));
}

}  // namespace
}  // namespace quillo::testing
