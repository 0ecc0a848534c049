// A batch of new maps must be the very same history as the single writes it stands for, and the
// nested read must see what the single reads see.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::dump;

ActorId actor(std::uint8_t n) {
  return testing::numbered_actor(n, 5);
}

struct Entry {
  std::string key;
  std::vector<std::pair<std::string, Scalar>> fields;
};

// A map with earlier writes under some of the batch's keys (a scalar, a map), so that the batch
// supersedes them as put_object would.
Document prepared(ObjId& cells) {
  Document doc(actor(1));
  cells = *doc.put_object(ObjId::root(), "cells", ObjType::Map);
  (void)doc.put(cells, "1,1", std::string("old"));
  const ObjId old = *doc.put_object(cells, "2,1", ObjType::Map);
  (void)doc.put(old, "raw", std::string("older"));
  doc.commit();
  return doc;
}

TEST(BatchWrites, PutMapsIsTheHistoryOfTheSingleWrites) {
  const std::vector<Entry> entries = {
      {"0,0", {{"raw", std::string("12")}}},
      {"1,0", {{"raw", std::string("=A1*2")}, {"fmt", std::string("percent")}}},
      {"1,1", {{"fmt", std::string("text")}}},
      {"2,1", {{"raw", std::string("x")}, {"raw", std::string("y")}}},  // a field twice
      {"3,1", {}},
      {"0,0", {{"n", std::int64_t{7}}}},  // a key twice
  };
  // Enough entries for the map's hash index to come into play.
  const std::vector<Entry> many = [&] {
    std::vector<Entry> all = entries;
    for (int i = 0; i < 40; ++i) all.push_back({fmt::format("{},9", i), {{"raw", double(i)}}});
    return all;
  }();

  for (const auto* batch : {&entries, &many}) {
    ObjId single_cells;
    Document single = prepared(single_cells);
    for (const Entry& entry : *batch) {
      const ObjId made = *single.put_object(single_cells, entry.key, ObjType::Map);
      for (const auto& [field, value] : entry.fields) ASSERT_TRUE(single.put(made, field, value));
    }

    ObjId batch_cells;
    Document batched = prepared(batch_cells);
    std::vector<Document::NewMapPut> puts;
    std::vector<Document::FieldPut> fields;
    for (const Entry& entry : *batch) {
      puts.push_back({entry.key, static_cast<std::uint32_t>(entry.fields.size())});
      for (const auto& [field, value] : entry.fields) fields.push_back({field, value});
    }
    ASSERT_TRUE(batched.put_maps(batch_cells, puts, fields));

    EXPECT_EQ(dump(batched), dump(single));
    EXPECT_EQ(batched.save(), single.save());
    EXPECT_EQ(batched.heads(), single.heads());
  }
}

TEST(BatchWrites, PutMapsRefusesBeforeWriting) {
  ObjId cells;
  Document doc = prepared(cells);
  const ObjId list = *doc.put_object(ObjId::root(), "list", ObjType::List);
  doc.commit();
  std::vector<Document::FieldPut> fields = {{"raw", std::string("1")}};
  const std::vector<Document::NewMapPut> two = {{"0,0", 2}};
  const std::vector<Document::NewMapPut> one = {{"0,0", 1}};
  EXPECT_FALSE(doc.put_maps(cells, two, fields));
  EXPECT_FALSE(doc.put_maps(list, one, fields));
  EXPECT_EQ(doc.pending_operations(), 0u);
  // A batch can be taken back like any pending writes.
  ASSERT_TRUE(doc.put_maps(cells, one, fields));
  doc.rollback();
  EXPECT_EQ(doc.get(cells, "0,0"), std::nullopt);
}

TEST(BatchWrites, NestedReadSeesTheCurrentMapsAndTheirScalars) {
  ObjId cells;
  Document doc = prepared(cells);
  const ObjId a = *doc.put_object(cells, "a", ObjType::Map);
  (void)doc.put(a, "raw", std::string("1"));
  (void)doc.put_object(a, "nested", ObjType::List);  // an object field is no scalar
  (void)doc.put(a, "gone", std::string("x"));
  (void)doc.delete_key(a, "gone");
  const ObjId b = *doc.put_object(cells, "b", ObjType::Map);
  (void)doc.put(b, "n", std::int64_t{2});
  (void)doc.put(cells, "b", std::string("now a scalar"));

  // Concurrent maps under one key: the current one is read, as get answers.
  Document other = doc.fork(actor(2));
  const ObjId c1 = *doc.put_object(cells, "c", ObjType::Map);
  (void)doc.put(c1, "raw", std::string("mine"));
  const ObjId c2 = *other.put_object(cells, "c", ObjType::Map);
  (void)other.put(c2, "raw", std::string("theirs"));
  ASSERT_TRUE(doc.merge(other));

  std::map<std::string, std::string> expected;
  std::vector<std::string> entered_expected;
  doc.for_each_entry(cells, [&](std::string_view key, const Value& value) {
    entered_expected.emplace_back(key);
    const auto* map = std::get_if<ObjRef>(&value);
    if (map == nullptr || map->type != ObjType::Map || key == "a") return;
    doc.for_each_entry(map->id, [&](std::string_view field, const Value& v) {
      if (!std::holds_alternative<ObjRef>(v)) {
        expected[std::string(key) + "." + std::string(field)] = testing::scalar_text(v);
      }
    });
  });

  std::map<std::string, std::string> seen;
  std::vector<std::string> entered;
  std::string at;
  doc.for_each_map_field(
      cells,
      [&](std::string_view key) {
        entered.emplace_back(key);
        at = key;
        return key != "a";  // the caller may pass over an entry
      },
      [&](std::string_view field, const Scalar& value) {
        seen[at + "." + std::string(field)] =
            testing::scalar_text(std::visit([](const auto& v) -> Value { return v; }, value));
      });
  std::sort(entered.begin(), entered.end());
  std::sort(entered_expected.begin(), entered_expected.end());
  EXPECT_EQ(entered, entered_expected);
  EXPECT_EQ(seen, expected);
  // "2,1" and "c"; "1,1" and "b" hold scalars and "a" was passed over.
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace zarn::crdt
