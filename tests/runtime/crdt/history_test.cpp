// Changes, heads, actors, commit and rollback, fork and merge bookkeeping.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::dump;

// Actors differ only at byte 15.
ActorId actor(std::uint8_t n) {
  return testing::numbered_actor(n, 15);
}

TEST(History, HeadsFollowCommitsAndMerges) {
  Document a(actor(1));
  EXPECT_TRUE(a.heads().empty());
  // commit with nothing pending gives no hash and adds no head.
  EXPECT_FALSE(a.commit());
  ASSERT_TRUE(a.put(ObjId::root(), "x", std::int64_t{1}));
  EXPECT_TRUE(a.heads().empty());  // pending writes are not a change yet
  const auto first = a.commit();
  ASSERT_TRUE(first);
  EXPECT_EQ(a.heads(), std::vector<ChangeHash>{*first});

  Document b = a.fork(actor(2));
  EXPECT_EQ(b.heads(), a.heads());
  ASSERT_TRUE(a.put(ObjId::root(), "x", std::int64_t{2}));
  const auto ha = *a.commit();
  ASSERT_TRUE(b.put(ObjId::root(), "y", std::int64_t{3}));
  const auto hb = *b.commit();
  ASSERT_TRUE(a.merge(b));
  auto both = std::vector<ChangeHash>{ha, hb};
  std::sort(both.begin(), both.end());
  // Compared against a sorted vector, so heads() is expected to come back sorted.
  EXPECT_EQ(a.heads(), both);
  EXPECT_EQ(a.pending_operations(), 0u);  // merging makes no change of its own

  // Idempotent, and a new commit depends on both heads.
  ASSERT_TRUE(a.merge(b));
  EXPECT_EQ(a.heads(), both);
  ASSERT_TRUE(a.put(ObjId::root(), "z", true));
  const auto joined = *a.commit();
  // The new change depends on both earlier heads, so it alone remains a head.
  EXPECT_EQ(a.heads(), std::vector<ChangeHash>{joined});
  ASSERT_TRUE(b.merge(a));
  EXPECT_EQ(b.heads(), a.heads());
}

TEST(History, SameOperationsGiveTheSameHashOnlyFromTheSameAuthor) {
  Document a(actor(1)), b(actor(1)), c(actor(2));
  for (Document* d : {&a, &b, &c}) ASSERT_TRUE(d->put(ObjId::root(), "k", std::string("v")));
  // Two fresh documents with one actor and the same put produce the same change hash.
  EXPECT_EQ(*a.commit(), *b.commit());
  // A document without commits has no heads, unlike a.
  EXPECT_NE(a.heads(), (Document(actor(3)).heads()));
  // The identical put under actor 2 hashes differently.
  EXPECT_NE(a.heads().front(), *c.commit());
}

TEST(History, ActorsAreRandomAndForksGetTheirOwn) {
  Document a, b;
  // Default-constructed documents get distinct actors.
  EXPECT_NE(a.actor(), b.actor());
  Document f = a.fork();
  EXPECT_NE(f.actor(), a.actor());
  auto loaded = Document::load(a.save());
  ASSERT_TRUE(loaded);
  // Loading a save does not take over the saved actor.
  EXPECT_NE(loaded->actor(), a.actor());
}

TEST(History, RollbackUndoesEveryPendingWrite) {
  Document d(actor(1));
  auto m = *d.put_object(ObjId::root(), "m", ObjType::Map);
  auto list = *d.put_object(m, "l", ObjType::List);
  ASSERT_TRUE(d.insert(list, 0, std::string("a")));
  ASSERT_TRUE(d.put(m, "k", std::int64_t{1}));
  d.commit();
  const std::string before = dump(d);
  const auto heads = d.heads();
  const auto saved = d.save();

  ASSERT_TRUE(d.put(m, "k", std::int64_t{2}));
  ASSERT_TRUE(d.delete_key(m, "l"));
  ASSERT_TRUE(d.insert(list, 0, std::string("b")));
  ASSERT_TRUE(d.delete_index(list, 1));
  auto fresh = *d.put_object(m, "new key", ObjType::Map);
  ASSERT_TRUE(d.put(fresh, "x", Null{}));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(d.put(m, "many " + std::to_string(i), true));
  // 46 pending operations: put k, delete l, insert b, delete index 1, put_object, put x, and 40
  // puts.
  EXPECT_EQ(d.rollback(), 46u);
  EXPECT_EQ(dump(d), before);
  EXPECT_EQ(d.heads(), heads);
  // The map made among the rolled-back writes is unknown afterwards.
  EXPECT_FALSE(d.object_type(fresh));
  // The saved bytes match as well, so rollback leaves nothing in the saved form.
  EXPECT_EQ(d.save(), saved);

  // The document stays writable after a rollback, and the new write round-trips through save and
  // load.
  ASSERT_TRUE(d.put(m, "k", std::int64_t{3}));
  d.commit();
  EXPECT_EQ(std::get<std::int64_t>(*d.get(m, "k")), 3);
  auto loaded = Document::load(d.save());
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(dump(*loaded), dump(d));
}

TEST(History, AFailedMergeLeavesTheTargetUnchanged) {
  // Two documents that wrongly share an actor make different changes with the same sequence
  // numbers; merging them must fail without touching the target.
  Document base(actor(1));
  ASSERT_TRUE(base.put(ObjId::root(), "k", std::int64_t{0}));
  base.commit();
  Document a = base.fork(actor(5));
  Document b = base.fork(actor(6));
  ASSERT_TRUE(b.put(ObjId::root(), "from b", std::int64_t{1}));
  b.commit();
  // clash reuses a's actor 5 from the same base. a's next change and clash's own put then share
  // actor and sequence number but differ in content.
  Document clash = base.fork(actor(5));
  ASSERT_TRUE(a.put(ObjId::root(), "k", std::int64_t{1}));
  a.commit();
  ASSERT_TRUE(clash.merge(b));  // a good change first, so the failure comes part-way
  ASSERT_TRUE(clash.put(ObjId::root(), "k", std::int64_t{2}));
  clash.commit();

  const std::string before = dump(a);
  const auto heads = a.heads();
  const auto bytes = a.save();
  auto merged = a.merge(clash);
  ASSERT_FALSE(merged);
  // The failure reports a duplicate change.
  EXPECT_NE(merged.error().message.find("duplicate change"), std::string::npos)
      << merged.error().message;
  EXPECT_EQ(dump(a), before);
  EXPECT_EQ(a.heads(), heads);
  // The save bytes are unchanged too, so no part of the failed merge stays behind, not even b's
  // change that came first.
  EXPECT_EQ(a.save(), bytes);
  ASSERT_TRUE(a.merge(b));  // still usable
  EXPECT_EQ(std::get<std::int64_t>(*a.get(ObjId::root(), "from b")), 1);
}

}  // namespace
}  // namespace zarn::crdt

namespace zarn::crdt {
namespace {

// (object, key) pairs as sorted texts, so repeats and order do not matter.
std::set<std::string> written_texts(const std::vector<Document::Written>& written) {
  // A list write shows up with an empty key, as the expected l + "/" below shows.
  std::set<std::string> out;
  for (const auto& w : written) out.insert(w.object.text() + "/" + w.key);
  return out;
}

TEST(History, WrittenSinceNamesWhatLaterChangesWrote) {
  Document a(actor(1));
  const ObjId map = *a.put_object(ObjId::root(), "m", ObjType::Map);
  const ObjId list = *a.put_object(ObjId::root(), "l", ObjType::List);
  a.commit();
  const auto start = a.heads();

  // Nothing since the current heads, not even the walk back.
  EXPECT_EQ(a.written_since(start)->size(), 0u);

  // Our own change, then a concurrent one from a fork that branched before it.
  Document b = a.fork(actor(2));
  ASSERT_TRUE(a.put(map, "x", std::int64_t{1}));
  a.commit();
  const auto after_own = a.heads();
  // Made on b before b sees a's put of x, so both writes are concurrent with it.
  ASSERT_TRUE(b.insert(list, 0, std::int64_t{2}));
  ASSERT_TRUE(b.put(map, "y", std::int64_t{3}));
  b.commit();
  ASSERT_TRUE(a.merge(b));
  ASSERT_TRUE(a.put(map, "z", std::int64_t{4}));  // pending: visible, so written too

  const std::string m = map.text(), l = list.text();
  // Since start: a's x, b's y and list insert, and the pending z. Repeated writes to one pair
  // collapse in the set.
  EXPECT_EQ(written_texts(*a.written_since(start)),
            (std::set<std::string>{m + "/x", m + "/y", m + "/z", l + "/"}));
  // The merged change alone, though it branched off before our own change.
  EXPECT_EQ(written_texts(*a.written_since(after_own)),
            (std::set<std::string>{m + "/y", m + "/z", l + "/"}));
  // A hash this history does not hold.
  EXPECT_FALSE(a.written_since(std::vector<ChangeHash>{ChangeHash{}}));
}

TEST(History, MadeAtNamesTheMapAndKeyOfAnObject) {
  Document a(actor(1));
  const ObjId outer = *a.put_object(ObjId::root(), "outer", ObjType::Map);
  a.commit();
  const ObjId inner = *a.put_object(outer, "inner", ObjType::Map);
  const ObjId list = *a.put_object(outer, "list", ObjType::List);
  a.commit();
  const ObjId element = *a.insert_object(list, 0, ObjType::Map);
  const ObjId late = *a.put_object(inner, "late", ObjType::Map);  // pending

  const auto at = [&](const ObjId& id) {
    // made_at answers the map and key under which an object was put. It gives nothing for the
    // root, list elements and unknown ids.
    const auto made = a.made_at(id);
    return made ? made->object.text() + "/" + made->key : std::string("none");
  };
  EXPECT_EQ(at(outer), "_root/outer");
  EXPECT_EQ(at(inner), outer.text() + "/inner");
  EXPECT_EQ(at(list), outer.text() + "/list");
  EXPECT_EQ(at(late), inner.text() + "/late");
  EXPECT_EQ(at(element), "none");  // an element of a list
  EXPECT_EQ(at(ObjId::root()), "none");
  ObjId unknown = outer;
  // Same actor as outer, but a counter that no object here was made with.
  unknown.counter = 999;
  EXPECT_EQ(at(unknown), "none");
}

}  // namespace
}  // namespace zarn::crdt

namespace zarn::crdt {
namespace {

TEST(History, TakingAHistoryOverBuildsWhatAMergeIntoAnEmptyDocumentWould) {
  // Builds the same history each time it is called: two forks merged, plus one pending write.
  const auto history = [] {
    Document a(testing::numbered_actor(1, 15));
    auto list = a.put_object(ObjId::root(), "list", ObjType::List);
    EXPECT_TRUE(list);
    EXPECT_TRUE(a.insert(*list, 0, std::string("x")));
    a.commit();
    Document b = a.fork(testing::numbered_actor(2, 15));
    EXPECT_TRUE(a.put(ObjId::root(), "k", std::int64_t{1}));
    EXPECT_TRUE(b.put(ObjId::root(), "k", std::int64_t{2}));
    EXPECT_TRUE(b.insert(*list, 1, 2.5));
    a.commit();
    b.commit();
    EXPECT_TRUE(a.merge(b));
    // Left pending: neither a merge nor a take-over takes it.
    EXPECT_TRUE(a.put(ObjId::root(), "pending", true));
    return a;
  };
  const ActorId mine = testing::numbered_actor(9, 15);
  Document merged(mine);
  Document source = history();
  // The reference: a merge of the same history into an empty document with the same actor.
  ASSERT_TRUE(merged.merge(source));
  Document taken(mine);
  Document given = history();
  // given is moved in. Afterwards it holds no heads.
  ASSERT_TRUE(taken.take_history(std::move(given)));
  // The taker keeps its own actor, not the source's.
  EXPECT_EQ(taken.actor(), mine);
  EXPECT_TRUE(given.heads().empty());
  EXPECT_EQ(taken.heads(), merged.heads());
  EXPECT_EQ(dump(taken), dump(merged));
  // Taking over and merging give byte-identical saves, and the pending write is carried by
  // neither.
  EXPECT_EQ(taken.save(), merged.save());
  // Both go on writing the same change under their own actor.
  for (Document* doc : {&taken, &merged}) {
    ASSERT_TRUE(doc->put(ObjId::root(), "after", std::string("y")));
    doc->commit();
  }
  // The same write then commits to the same change in both, so the take-over leaves the document
  // in the same state for further writes.
  EXPECT_EQ(taken.heads(), merged.heads());
  EXPECT_EQ(taken.save(), merged.save());
}

TEST(History, OnlyADocumentWithoutHistoryTakesOneOver) {
  Document other(testing::numbered_actor(1, 15));
  ASSERT_TRUE(other.put(ObjId::root(), "theirs", std::int64_t{1}));
  other.commit();
  const auto their_heads = other.heads();
  Document committed(testing::numbered_actor(2, 15));
  ASSERT_TRUE(committed.put(ObjId::root(), "mine", std::int64_t{2}));
  committed.commit();
  Document pending(testing::numbered_actor(3, 15));
  ASSERT_TRUE(pending.put(ObjId::root(), "mine", std::int64_t{3}));
  // One document has committed writes, the other only pending ones. Both count as having history,
  // and each must refuse.
  for (Document* doc : {&committed, &pending}) {
    const std::string before = dump(*doc);
    // other is handed over twice. A refused take_history keeps other's history, as the heads check
    // shows, so the second attempt sees the same source.
    EXPECT_FALSE(doc->take_history(std::move(other)));
    EXPECT_EQ(dump(*doc), before);
    EXPECT_EQ(other.heads(), their_heads);
  }
}

}  // namespace
}  // namespace zarn::crdt
