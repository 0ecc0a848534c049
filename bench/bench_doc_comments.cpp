// Comment threads with many replies: reading them, and deleting the row that many threads sit
// on. Both must stay linear in the sheet's content, whatever a workbook file holds.

#include <benchmark/benchmark.h>

#include <string>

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
  for (auto _ : state) benchmark::DoNotOptimize(doc_read_comments(doc, 0));
  state.SetComplexityN(replies);
}
BENCHMARK(BM_ReadThreadWithManyReplies)->Range(1 << 10, 1 << 14)->Complexity();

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
  for (auto _ : state) {
    state.PauseTiming();
    Document doc = base.fork();
    state.ResumeTiming();
    benchmark::DoNotOptimize(rebuild_sheet_for_line_change(doc, 0, {LineAxis::Row, false, 0}));
  }
  state.SetComplexityN(threads);
}
BENCHMARK(BM_DeleteRowUnderManyThreads)->Range(1 << 10, 1 << 13)->Complexity();

}  // namespace

BENCHMARK_MAIN();
