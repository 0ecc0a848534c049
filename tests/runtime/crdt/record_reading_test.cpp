// Reading a table of records in one walk must see exactly what a lookup per key and field sees,
// whatever order the records were made in and however a merge left them.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::scalar_text;

ActorId actor(std::uint8_t n) {
  return testing::numbered_actor(n, 5);
}

constexpr std::array<std::string_view, 3> kFields = {"name", "size", "never written"};

using Records = std::map<std::string, std::vector<std::string>>;

std::string text_of(const std::optional<Value>& v) {
  return v ? scalar_text(*v) : "none";
}

Records walked(const Document& doc, const ObjId& table) {
  Records out;
  doc.for_each_record(table, kFields,
                      [&](std::string_view key, std::span<const std::optional<Value>> values) {
                        auto& row = out[std::string(key)];
                        EXPECT_TRUE(row.empty()) << "visited twice: " << key;
                        for (const auto& v : values) row.push_back(text_of(v));
                      });
  return out;
}

Records looked_up(const Document& doc, const ObjId& table) {
  Records out;
  for (const auto& key : doc.keys(table)) {
    const auto value = doc.get(table, key);
    const auto* ref = std::get_if<ObjRef>(&*value);
    if (ref == nullptr || ref->type != ObjType::Map) continue;
    auto& row = out[key];
    for (const auto field : kFields) row.push_back(text_of(doc.get(ref->id, field)));
  }
  return out;
}

ObjId put_record(Document& doc, const ObjId& table, const std::string& key, int size) {
  const ObjId record = *doc.put_object(table, key, ObjType::Map);
  EXPECT_TRUE(doc.put(record, "name", key));
  if (size % 3 != 0) {
    EXPECT_TRUE(doc.put(record, "size", std::int64_t{size}));
  }
  return record;
}

TEST(RecordReading, OneWalkReadsWhatLookupsRead) {
  Document a{actor(1)};
  const ObjId table = *a.put_object(ObjId::root(), "table", ObjType::Map);
  // More records than one batch, made partly out of entry order.
  for (int i = 0; i < 40; ++i) put_record(a, table, "r" + std::to_string(i), i);
  for (int i = 39; i >= 20; i -= 3) put_record(a, table, "r" + std::to_string(i), 100 + i);
  ASSERT_TRUE(a.put(table, "r5", std::string("a scalar now")));
  ASSERT_TRUE(a.put_object(table, "r6", ObjType::List));
  ASSERT_TRUE(a.delete_key(table, "r7"));
  const ObjId edited = std::get<ObjRef>(*a.get(table, "r8")).id;
  ASSERT_TRUE(a.put(edited, "name", std::int64_t{8}));
  ASSERT_TRUE(a.delete_key(edited, "size"));
  a.commit();

  // Concurrent records and fields under the same keys: the current value is what counts.
  Document b = a.fork(actor(2));
  put_record(a, table, "r10", 1);
  put_record(b, table, "r10", 2);
  put_record(b, table, "only b", 4);
  ASSERT_TRUE(a.put(edited, "size", std::int64_t{1}));
  ASSERT_TRUE(b.put(edited, "size", std::int64_t{2}));
  a.commit();
  b.commit();
  ASSERT_TRUE(a.merge(b));

  const Records expected = looked_up(a, table);
  EXPECT_EQ(expected.size(), 38u);  // 41 keys, less the scalar, the list and the deleted one
  EXPECT_EQ(walked(a, table), expected);
  EXPECT_EQ(expected.at("r8"), (std::vector<std::string>{"8i", "2i", "none"}));
}

TEST(RecordReading, NothingForAMissingMapOrAList) {
  Document doc{actor(1)};
  const ObjId list = *doc.put_object(ObjId::root(), "list", ObjType::List);
  EXPECT_TRUE(walked(doc, list).empty());
  EXPECT_TRUE(walked(doc, ObjId{99, actor(1)}).empty());
}

}  // namespace
}  // namespace zarn::crdt
