// A copy of a document kept up to date by the changes made since its state: it reads, saves
// and merges as a fork of the whole document would.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::dump;

ActorId actor(std::uint8_t n) {
  return testing::numbered_actor(n, 15);
}

// Writes of every kind, so that the changes carry new keys, nested objects, list elements,
// superseded values and deletions.
void random_writes(Document& doc, std::mt19937& rng, int count) {
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int i = 0; i < count; ++i) {
    const std::string key = "k" + std::to_string(pick(40));
    switch (pick(6)) {
      case 0:
        ASSERT_TRUE(doc.put(ObjId::root(), key, std::int64_t{pick(1000)}));
        break;
      case 1:
        ASSERT_TRUE(doc.put(ObjId::root(), key, std::string(pick(5), 'x')));
        break;
      case 2:
        ASSERT_TRUE(doc.delete_key(ObjId::root(), key));
        break;
      case 3: {
        auto map = doc.put_object(ObjId::root(), "m" + key, ObjType::Map);
        ASSERT_TRUE(map);
        ASSERT_TRUE(doc.put(*map, key, 2.5));
        break;
      }
      default: {
        auto list = doc.get(ObjId::root(), "list");
        if (!list || !std::holds_alternative<ObjRef>(*list)) {
          ASSERT_TRUE(doc.put_object(ObjId::root(), "list", ObjType::List));
          list = doc.get(ObjId::root(), "list");
        }
        const ObjId id = std::get<ObjRef>(*list).id;
        const std::size_t length = doc.length(id);
        if (length > 0 && pick(3) == 0) {
          ASSERT_TRUE(doc.delete_index(id, pick(static_cast<int>(length))));
        } else {
          ASSERT_TRUE(doc.insert(id, pick(static_cast<int>(length) + 1), std::int64_t{i}));
        }
      }
    }
    if (pick(3) == 0) doc.commit();
  }
  doc.commit();
}

// A document of actor 1 holding `count` random writes.
Document written(std::mt19937& rng, int count) {
  Document doc(actor(1));
  random_writes(doc, rng, count);
  return doc;
}

// A fork of `from` by actor `who` with `count` random writes of its own.
Document fork_with_writes(Document& from, std::uint8_t who, std::mt19937& rng, int count) {
  Document fork = from.fork(actor(who));
  random_writes(fork, rng, count);
  return fork;
}

// The copy, brought up to `doc` by its changes, holds what `doc` holds and saves what a whole
// save of `doc` loads back to.
void expect_caught_up(Document& copy, Document& doc) {
  auto changes = doc.changes_since(copy.heads());
  ASSERT_TRUE(changes);
  ASSERT_TRUE(copy.apply(*changes));
  EXPECT_EQ(copy.heads(), doc.heads());
  EXPECT_EQ(dump(copy), dump(doc));
  auto reloaded = Document::load(copy.save());
  ASSERT_TRUE(reloaded);
  auto whole = Document::load(doc.save());
  ASSERT_TRUE(whole);
  EXPECT_EQ(reloaded->heads(), whole->heads());
  EXPECT_EQ(dump(*reloaded), dump(*whole));
}

TEST(ChangeSet, ACopyFollowsItsDocumentThroughEditsAndMerges) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Document doc = written(rng, 30);
    Document copy = doc.fork(actor(9));
    for (int round = 0; round < 4; ++round) {
      random_writes(doc, rng, 20);
      // Another writer's concurrent history joins the document now and then.
      if (rng() % 2 == 0) {
        const auto who = static_cast<std::uint8_t>(2 + round);
        ASSERT_TRUE(doc.merge(fork_with_writes(copy, who, rng, 15)));
      }
      expect_caught_up(copy, doc);
    }
  }
}

TEST(ChangeSet, TheCopyMayHoldMoreThanTheDocumentOnceTheDocumentCaughtUp) {
  // The copy merged a change of a third document (as a save merges the file another process
  // wrote); once the document merges the same, the copy takes only the document's own changes.
  std::mt19937 rng(7);
  Document doc = written(rng, 20);
  Document copy = doc.fork(actor(9));
  Document third = fork_with_writes(doc, 3, rng, 10);
  random_writes(doc, rng, 10);
  ASSERT_TRUE(copy.merge(third));
  EXPECT_FALSE(doc.changes_since(copy.heads()));  // the document lacks the third's change
  ASSERT_TRUE(doc.merge(third));
  expect_caught_up(copy, doc);
}

TEST(ChangeSet, ChangesWhosePastTheTargetLacksAreRefusedAndChangeNothing) {
  std::mt19937 rng(3);
  Document doc = written(rng, 10);
  Document behind = doc.fork(actor(9));
  random_writes(doc, rng, 10);
  const auto middle = doc.heads();
  random_writes(doc, rng, 10);
  auto late = doc.changes_since(middle);
  ASSERT_TRUE(late);
  EXPECT_GT(late->change_count(), 0u);
  const std::string before = dump(behind);
  const auto heads = behind.heads();
  EXPECT_FALSE(behind.apply(*late));
  EXPECT_EQ(dump(behind), before);
  EXPECT_EQ(behind.heads(), heads);
  // Once it has the changes in between, the same set applies; applying it again does nothing.
  ASSERT_TRUE(behind.apply(*doc.changes_since(heads)));
  ASSERT_TRUE(behind.apply(*late));
  EXPECT_EQ(dump(behind), dump(doc));
  EXPECT_EQ(behind.heads(), doc.heads());
}

TEST(ChangeSet, PendingWritesAreCommittedAndNothingIsTakenSinceTheCurrentHeads) {
  Document doc(actor(1));
  ASSERT_TRUE(doc.put(ObjId::root(), "a", std::int64_t{1}));
  auto all = doc.changes_since({});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->change_count(), 1u);
  EXPECT_EQ(doc.pending_operations(), 0u);
  auto none = doc.changes_since(doc.heads());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->change_count(), 0u);
  Document stranger(actor(2));
  ASSERT_TRUE(stranger.put(ObjId::root(), "b", std::int64_t{2}));
  stranger.commit();
  EXPECT_FALSE(doc.changes_since(stranger.heads()));
}

}  // namespace
}  // namespace zarn::crdt
