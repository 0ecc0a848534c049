// Comment threads with many replies: reading them, and deleting the row that many threads sit
// on. Both must stay linear in the sheet's content, whatever a workbook file holds.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "actions/sheet_rebuild.h"
#include "doc/doc_comments.h"
#include "doc/doc_containers.h"
#include "doc/doc_sheets.h"
#include "runtime/crdt/document.h"

namespace {

using namespace quillo;
using zarn::crdt::Document;
using zarn::crdt::ObjId;

std::string id_of(const char* kind, int n) {
  return fmt::format("{}-{:08}", kind, n);
}

// One thread whose legacy nested replies were also copied into "comment_replies".
void BM_ReadThreadWithManyReplies(benchmark::State& state) {
  const int replies = static_cast<int>(state.range(0));
  Document doc;
  doc_append_sheet(doc, "S", "sheet");
  doc_write_comment(doc, 0, {"thread", "ann", "body", {}, 0, 0, 0, 0, false});
  const ObjId comments = doc_sheet_submap(doc, 0, "comments").front();
  const ObjId legacy =
      doc_map_entry_or_create(doc, *doc_lookup_map(doc, comments, "thread"), "replies");
  for (int i = 0; i < replies; ++i) {
    const ObjId reply = doc_map_entry_or_create(doc, legacy, id_of("reply", i));
    (void)doc.put(reply, "author", std::string("bob"));
    (void)doc.put(reply, "body", std::string("yes"));
    doc_write_replies(doc, 0, "thread", {id_of("reply", i), "bob", "yes"});
  }
  doc.commit();
  std::vector<CommentThread> threads;
  for (auto _ : state) {
    threads = doc_read_comments(doc, 0);
    benchmark::DoNotOptimize(threads);
  }
  // Each reply once, in id order, though it is stored twice.
  const bool read_right = threads.size() == 1 &&
                          threads[0].replies.size() == std::size_t(replies) &&
                          threads[0].replies.front().id == id_of("reply", 0) &&
                          threads[0].replies.back().id == id_of("reply", replies - 1);
  if (!read_right) state.SkipWithError("the thread's replies were not read once each in order");
  state.SetComplexityN(replies);
}
BENCHMARK(BM_ReadThreadWithManyReplies)->RangeMultiplier(4)->Range(1 << 10, 1 << 15)->Complexity();

// Every thread sits on the deleted row and has one reply.
void BM_DeleteRowUnderManyThreads(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  Document base;
  doc_append_sheet(base, "S", "sheet");
  for (int i = 0; i < threads; ++i) {
    doc_write_comment(base, 0,
                      {id_of("thread", i),
                       "ann",
                       "body",
                       {{id_of("reply", i), "bob", "yes"}},
                       static_cast<std::uint32_t>(i),
                       0,
                       static_cast<std::uint32_t>(i),
                       0,
                       false});
  }
  base.commit();
  // The copy is made and dropped outside the timing: only the row delete is measured. A fresh
  // copy's operation log has no room to grow, so its first write would copy the whole history,
  // which a document edited in place does not; one write taken back gives it that room.
  std::optional<Document> doc;
  for (auto _ : state) {
    state.PauseTiming();
    doc.reset();
    doc.emplace(base.fork());
    (void)doc->put(ObjId::root(), "room", std::int64_t{0});
    doc->rollback();
    state.ResumeTiming();
    benchmark::DoNotOptimize(rebuild_sheet_for_line_change(*doc, 0, {LineAxis::Row, false, 0}));
  }
  const auto replies = doc_sheet_submap(*doc, 0, "comment_replies");
  const bool deleted = doc_read_comments(*doc, 0).empty() && replies.size() == 1 &&
                       doc->keys(replies.front()).empty();
  if (!deleted) state.SkipWithError("a thread or reply on the deleted row was left behind");
  state.SetComplexityN(threads);
}
BENCHMARK(BM_DeleteRowUnderManyThreads)->RangeMultiplier(4)->Range(1 << 10, 1 << 15)->Complexity();

}  // namespace

BENCHMARK_MAIN();
