// A snapshot is the committed history as it was when taken: it saves the bytes the document
// saved then, and merges like the document, whatever the document does afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fmt/format.h>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::dump;
using testing::numbered_actor;

// Enough cells that the log spans several storage chunks.
constexpr int kCells = 40'000;

// Looks up the map that sheet puts under "cells" at the root. It dereferences the result and takes
// its ObjRef with std::get, so the key must exist and hold an object, as it does in every document
// built by sheet or forked from one.
ObjId cells_of(const Document& doc) {
  return std::get<ObjRef>(*doc.get(ObjId::root(), "cells")).id;
}

// Builds kCells maps under "cells", each holding a "raw" text, and commits once at the end. The
// whole build is therefore one change, which is why the size-limit test reads a change_count of 1
// from it.
Document sheet(std::uint8_t actor) {
  Document doc(numbered_actor(actor, 0));
  const ObjId cells = *doc.put_object(ObjId::root(), "cells", ObjType::Map);
  for (int i = 0; i < kCells; ++i) {
    const ObjId cell = *doc.put_object(cells, fmt::format("{}", i), ObjType::Map);
    (void)doc.put(cell, "raw", fmt::format("text {}", i));
  }
  doc.commit();
  return doc;
}

// Rewrites "raw" in cells from through from + count - 1 and leaves the writes pending, so each
// caller decides whether to commit or roll back. The cells must already exist: edit(d, 0, kCells /
// 4, tag) touches cells 0 through 9999.
void edit(Document& doc, int from, int count, const std::string& tag) {
  const ObjId cells = cells_of(doc);
  for (int i = from; i < from + count; ++i) {
    const ObjId cell = std::get<ObjRef>(*doc.get(cells, fmt::format("{}", i))).id;
    (void)doc.put(cell, "raw", fmt::format("{} {}", tag, i));
  }
}

TEST(Snapshot, SavesWhatTheDocumentSavedWhenTakenWhateverItDoesAfter) {
  Document base = sheet(1);
  edit(base, 0, 10, "first");
  struct Case {
    const char* name;
    std::function<void(Document&)> after;
  };
  const Case cases[] = {
      {"writes left pending", [](Document& d) { edit(d, 0, 100, "pending"); }},
      {"writes committed", [](Document& d) { edit(d, 0, 100, "committed"), d.commit(); }},
      {"rewrites many cells", [](Document& d) { edit(d, 0, kCells / 4, "many"), d.commit(); }},
      {"writes rolled back",
       [](Document& d) {
         // Only the three cells written after the rollback, 5 to 7, stay pending.
         edit(d, 0, 100, "dropped");
         d.rollback();
         edit(d, 5, 3, "kept");
       }},
      {"a merge of concurrent edits",
       [](Document& d) {
         // The fork starts from d's history, so after both sides commit, the merge brings in
         // other's rewrites as edits concurrent with d's own.
         Document other = d.fork(numbered_actor(8, 0));
         edit(other, 0, 200, "other"), other.commit();
         edit(d, 100, 200, "mine"), d.commit();
         ASSERT_TRUE(d.merge(other));
       }},
      {"is destroyed", [](Document& d) { Document gone = std::move(d); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh fork, so a case that merges into or destroys its document
    // leaves base as it was for the next case.
    Document doc = base.fork(numbered_actor(2, 0));
    edit(doc, 10, 10, "before");  // pending: the snapshot commits it
    const Snapshot snap = doc.snapshot();
    EXPECT_EQ(doc.pending_operations(), 0u) << c.name;
    // Heads and bytes are read after the snapshot is taken, so they describe the same committed
    // state it holds.
    const auto heads = doc.heads();
    const auto bytes = doc.save();
    c.after(doc);
    EXPECT_EQ(snap.heads(), heads) << c.name;
    EXPECT_EQ(snap.save(), bytes) << c.name;
    const auto loaded = Document::load(snap.save());
    ASSERT_TRUE(loaded) << c.name;
    EXPECT_EQ(loaded->heads(), heads) << c.name;
    // The document itself reads on as if no snapshot had been taken.
    if (std::string(c.name) != "is destroyed") {
      // The document is compared through a save and load of its own, so its saved form is checked
      // as well as its in-memory state.
      const auto reloaded = Document::load(doc.save());
      ASSERT_TRUE(reloaded) << c.name;
      EXPECT_EQ(dump(*reloaded), dump(doc)) << c.name;
    }
  }
}

TEST(Snapshot, MergesLikeTheDocumentItWasTakenFrom) {
  Document base = sheet(1);
  Document a = base.fork(numbered_actor(2, 0));
  Document b = base.fork(numbered_actor(3, 0));
  edit(a, 0, 300, "a"), a.commit();
  edit(b, 100, 300, "b"), b.commit();
  (void)b.put_object(ObjId::root(), "list", ObjType::List);
  b.commit();

  // via_fork merges a fork of b made while b is still as the snapshot found it. via_snapshot
  // merges the snapshot only after b has committed more, so equal results show that the snapshot
  // carries nothing b did after it was taken.
  Document via_fork = a.fork(numbered_actor(4, 0));
  Document via_snapshot = a.fork(numbered_actor(5, 0));
  const Snapshot snap = b.snapshot();
  ASSERT_TRUE(via_fork.merge(b.fork(numbered_actor(6, 0))));
  edit(b, 0, 10, "later"), b.commit();  // after the snapshot: not merged
  ASSERT_TRUE(via_snapshot.merge(snap));
  EXPECT_EQ(via_snapshot.heads(), via_fork.heads());
  EXPECT_EQ(dump(via_snapshot), dump(via_fork));
  EXPECT_EQ(via_snapshot.save(), via_fork.save());

  // Merging what it already holds changes nothing.
  const auto before = via_snapshot.save();
  // Merging the same snapshot again, and then a snapshot of via_snapshot itself, must leave the
  // saved bytes unchanged.
  ASSERT_TRUE(via_snapshot.merge(snap));
  ASSERT_TRUE(via_snapshot.merge(via_snapshot.snapshot()));
  EXPECT_EQ(via_snapshot.save(), before);
}

TEST(Snapshot, OfAnEmptyDocumentAndUnderASizeLimit) {
  Document empty;
  const Snapshot none = empty.snapshot();
  EXPECT_TRUE(none.heads().empty());
  EXPECT_EQ(none.change_count(), 0u);
  const auto loaded = Document::load(none.save());
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->heads().empty());

  Document doc = sheet(1);
  const Snapshot snap = doc.snapshot();
  EXPECT_EQ(snap.change_count(), 1u);
  // The limits are 100 bytes, 20,000 bytes and 1 << 30 bytes. Whichever way each save goes, the
  // snapshot must agree with the document, down to the byte count it reports when the save does
  // not fit.
  for (const std::size_t limit : {std::size_t{100}, std::size_t{20'000}, std::size_t{1} << 30}) {
    const auto from_doc = doc.save(limit);
    const auto from_snap = snap.save(limit);
    ASSERT_EQ(from_snap.has_value(), from_doc.has_value()) << limit;
    if (from_doc) {
      EXPECT_EQ(*from_snap, *from_doc) << limit;
    } else {
      EXPECT_EQ(from_snap.error().bytes, from_doc.error().bytes) << limit;
    }
  }
}

}  // namespace
}  // namespace zarn::crdt
