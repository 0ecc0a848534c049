// The conflict rules, case by case: each case edits two forks apart, then merges both ways and
// checks what every side reads.

#include <gtest/gtest.h>

#include <functional>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::dump;
using testing::scalar_text;

// Sets byte 0 to n in an otherwise zero id, so actor(2) orders above actor(1). The first test's
// tie-break between equal counters rests on that order.
ActorId actor(std::uint8_t n) {
  return testing::numbered_actor(n, 0);
}

// Renders a missing value as "none", so an absent key compares as a plain string in EXPECT_EQ.
std::string text_of(const std::optional<Value>& v) {
  return v ? scalar_text(*v) : "none";
}

// Appends a space after every value, so two values give "'from a' 'from b' ". The expected strings
// therefore end in a space and follow get_all's order.
std::string all_text(const std::vector<Value>& values) {
  std::string out;
  for (const Value& v : values) out += scalar_text(v) + " ";
  return out;
}

// Two replicas that share one committed map m. After construction, their edits stay concurrent
// until converge merges them.
struct Pair {
  Document a{actor(1)};
  Document b{actor(2)};
  ObjId m;
  Pair() {
    m = *a.put_object(ObjId::root(), "m", ObjType::Map);
    a.commit();
    // Replaces the b built from actor(2) with a fork of a. The commit just before it makes m part
    // of the history that the fork starts from.
    b = a.fork(actor(2));
  }
  // Merges both ways and checks that the two sides read alike.
  void converge() {
    ASSERT_TRUE(a.merge(b));
    // b takes a's changes after a has already taken b's. The dump and heads comparisons then catch
    // any result that depends on merge direction.
    ASSERT_TRUE(b.merge(a));
    ASSERT_EQ(dump(a), dump(b));
    ASSERT_EQ(a.heads(), b.heads());
  }
};

TEST(ConflictRules, ConcurrentPutsAllSurviveAndTheGreatestIdIsCurrent) {
  Pair p;
  ASSERT_TRUE(p.a.put(p.m, "k", std::string("from a")));
  p.a.commit();
  ASSERT_TRUE(p.b.put(p.m, "k", std::string("from b")));
  p.b.commit();
  p.converge();
  // Same counter on both sides, so the actor bytes decide: actor 2 > actor 1.
  EXPECT_EQ(all_text(p.a.get_all(p.m, "k")), "'from a' 'from b' ");
  EXPECT_EQ(text_of(p.a.get(p.m, "k")), "'from b'");

  // A later counter wins over a greater actor.
  ASSERT_TRUE(p.a.put(p.m, "j", std::int64_t{1}));
  // Two puts in one change give a's final write a higher counter than b's single put. So a's 2
  // wins over b's 3 even though actor 2 is greater, and a's own 1 is superseded and gone.
  ASSERT_TRUE(p.a.put(p.m, "j", std::int64_t{2}));
  p.a.commit();
  ASSERT_TRUE(p.b.put(p.m, "j", std::int64_t{3}));
  p.b.commit();
  p.converge();
  // get_all lists values in ascending id order, so b's 3, with the lower counter, comes before a's
  // 2. get answers the last of them.
  EXPECT_EQ(all_text(p.b.get_all(p.m, "j")), "3i 2i ");
  EXPECT_EQ(text_of(p.b.get(p.m, "j")), "2i");
}

TEST(ConflictRules, AWriteSupersedesOnlyWhatItsAuthorSaw) {
  Pair p;
  ASSERT_TRUE(p.a.put(p.m, "k", std::int64_t{1}));
  p.a.commit();
  p.converge();
  ASSERT_TRUE(p.b.put(p.m, "k", std::int64_t{2}));
  p.b.commit();
  ASSERT_TRUE(p.a.put(p.m, "k", std::int64_t{3}));
  p.a.commit();
  p.converge();
  EXPECT_EQ(p.a.get_all(p.m, "k").size(), 2u);  // 1 was seen by both, 2 and 3 are concurrent
  ASSERT_TRUE(p.a.put(p.m, "k", std::int64_t{4}));
  p.a.commit();
  p.converge();
  // a wrote 4 after merging both 2 and 3, so it supersedes both. On either side it is the only
  // value left.
  EXPECT_EQ(all_text(p.b.get_all(p.m, "k")), "4i ");
}

TEST(ConflictRules, PutSurvivesAConcurrentDeleteAndDeleteRemovesWhatItSaw) {
  Pair p;
  ASSERT_TRUE(p.a.put(p.m, "k", std::int64_t{1}));
  ASSERT_TRUE(p.a.put(p.m, "gone", std::int64_t{1}));
  p.a.commit();
  p.converge();
  ASSERT_TRUE(p.a.delete_key(p.m, "k"));
  ASSERT_TRUE(p.a.delete_key(p.m, "gone"));
  p.a.commit();
  // This put never saw a's delete, so it survives it. The delete removes only the value 1 that
  // both sides had seen.
  ASSERT_TRUE(p.b.put(p.m, "k", std::int64_t{2}));
  p.b.commit();
  p.converge();
  EXPECT_EQ(all_text(p.a.get_all(p.m, "k")), "2i ");
  // Nothing concurrent was written under "gone", so the delete leaves no value there, and keys
  // lists only k.
  EXPECT_FALSE(p.a.get(p.m, "gone"));
  EXPECT_EQ(p.a.keys(p.m), std::vector<std::string>{"k"});
}

TEST(ConflictRules, ConcurrentObjectsUnderOneKeyKeepTheirOwnIds) {
  Pair p;
  auto ma = *p.a.put_object(p.m, "charts", ObjType::Map);
  ASSERT_TRUE(p.a.put(ma, "x", std::string("a")));
  p.a.commit();
  auto mb = *p.b.put_object(p.m, "charts", ObjType::Map);
  ASSERT_TRUE(p.b.put(mb, "y", std::string("b")));
  p.b.commit();
  p.converge();
  const auto all = p.a.get_all(p.m, "charts");
  ASSERT_EQ(all.size(), 2u);
  // Each side's map keeps the id its creator gave it, listed in id order: a's map first, then b's.
  EXPECT_EQ(std::get<ObjRef>(all[0]).id, ma);
  EXPECT_EQ(std::get<ObjRef>(all[1]).id, mb);
  EXPECT_EQ(text_of(p.b.get(ma, "x")), "'a'");
  EXPECT_EQ(text_of(p.a.get(mb, "y")), "'b'");
  for (const ObjId& id : {ma, mb, ObjId::root()}) {
    // Checks the text form of every object id, the root included, for the absence of ':'.
    EXPECT_EQ(id.text().find(':'), std::string::npos) << id.text();
  }
}

TEST(ConflictRules, WritesIntoAConcurrentlyRemovedObjectStayInvisible) {
  Pair p;
  auto cell = *p.a.put_object(p.m, "1,2", ObjType::Map);
  ASSERT_TRUE(p.a.put(cell, "raw", std::string("old")));
  p.a.commit();
  p.converge();
  ASSERT_TRUE(p.a.delete_key(p.m, "1,2"));
  p.a.commit();
  // b still holds cell's id and writes through it without seeing the delete. After the merge, m no
  // longer points at cell, so "new" is reachable only by that id.
  ASSERT_TRUE(p.b.put(cell, "raw", std::string("new")));
  p.b.commit();
  p.converge();
  EXPECT_FALSE(p.a.get(p.m, "1,2"));
  EXPECT_TRUE(p.a.keys(p.m).empty());
  // The object keeps its history.
  EXPECT_EQ(text_of(p.a.get(cell, "raw")), "'new'");
}

TEST(ConflictRules, ListsKeepConcurrentInsertionsInOneOrderAndDeleteByTombstone) {
  Pair p;
  auto list = *p.a.put_object(p.m, "sheets", ObjType::List);
  ASSERT_TRUE(p.a.insert(list, 0, std::string("s1")));
  ASSERT_TRUE(p.a.insert(list, 1, std::string("s3")));
  p.a.commit();
  p.converge();
  ASSERT_TRUE(p.a.insert(list, 1, std::string("a1")));
  ASSERT_TRUE(p.a.insert(list, 2, std::string("a2")));
  // Deletes s1, the first element, in the same change as a1 and a2.
  ASSERT_TRUE(p.a.delete_index(list, 0));
  p.a.commit();
  ASSERT_TRUE(p.b.insert(list, 1, std::string("b1")));
  // b also puts a new map at the front. Its text carries an id, so the check below skips the first
  // rendered element.
  ASSERT_TRUE(p.b.insert_object(list, 0, ObjType::Map));
  p.b.commit();
  p.converge();
  std::string seen;
  for (std::size_t i = 0; i < p.a.length(list); ++i) seen += scalar_text(*p.a.get(list, i)) + " ";
  // a's run stays together; b's insertion at the same place has the greater id and comes first.
  EXPECT_EQ(seen.substr(seen.find(' ') + 1), "'b1' 'a1' 'a2' 's3' ");
  // Five visible elements: b's map, b1, a1, a2 and s3. s1 counts for nothing, and index 5 is past
  // the end, so get fails there.
  EXPECT_EQ(p.a.length(list), 5u);
  EXPECT_FALSE(p.a.get(list, 5));
}

TEST(ConflictRules, WritesCheckTheirTarget) {
  Document d(actor(1));
  auto list = *d.put_object(ObjId::root(), "l", ObjType::List);
  struct Case {
    const char* name;
    std::function<bool(Document&)> write;
  };
  // Each case targets an object of the wrong kind, an index out of range, or an id no document
  // here made.
  const Case cases[] = {
      {"put into a list", [&](Document& x) { return x.put(list, "k", Null{}).has_value(); }},
      {"insert into a map",
       [&](Document& x) { return x.insert(ObjId::root(), 0, Null{}).has_value(); }},
      {"insert past the end", [&](Document& x) { return x.insert(list, 1, Null{}).has_value(); }},
      {"delete past the end", [&](Document& x) { return x.delete_index(list, 0).has_value(); }},
      {"unknown object",
       [&](Document& x) {
         // Counter 7 under actor 9, an actor that no document in this test uses.
         return x.put(ObjId{7, actor(9)}, "k", Null{}).has_value();
       }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.write(d)) << c.name;
  }
  // Only the put_object of l counts as pending, so none of the refused writes left an operation
  // behind.
  EXPECT_EQ(d.pending_operations(), 1u);
  // Deleting a key that was never written succeeds but adds no operation, as the unchanged count
  // shows.
  EXPECT_TRUE(d.delete_key(ObjId::root(), "missing"));
  EXPECT_EQ(d.pending_operations(), 1u);
}

TEST(ConflictRules, EveryScalarKindRoundTrips) {
  Document d(actor(1));
  // One value of each scalar kind, both booleans and the largest uint64 among them, each stored
  // under its own index as the key.
  const std::vector<Scalar> values = {
      Null{}, std::string("text"), std::int64_t{-5},        std::uint64_t{UINT64_MAX}, 2.5, true,
      false,  Counter{-3},         Timestamp{1700000000000}};
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(d.put(ObjId::root(), std::to_string(i), values[i]));
  }
  auto loaded = Document::load(d.save());
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(dump(*loaded), dump(d));
  // Key "3" holds UINT64_MAX. The u suffix shows it loads back as unsigned, not as a signed or
  // floating value.
  EXPECT_EQ(text_of(loaded->get(ObjId::root(), "3")), "18446744073709551615u");
}

}  // namespace
}  // namespace zarn::crdt
