// Scalars of every kind, texts short and long, read back exactly through every way a value
// travels: a write, a list, a batch of maps, save and load, a merge, and writes that were rolled
// back.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::dump;
using testing::numbered_actor;

std::vector<Scalar> every_kind() {
  std::string with_nul("a\0b", 3);
  return {Null{},
          std::string(),
          std::string("x"),
          std::string(127, 'p'),  // the longest text with a one-byte length
          std::string(128, 'q'),
          std::string(70000, 'r'),
          with_nul,
          std::string("h\xc3\xa9 \xe2\x82\xac"),
          std::int64_t{0},
          std::numeric_limits<std::int64_t>::min(),
          std::numeric_limits<std::int64_t>::max(),
          std::uint64_t{UINT64_MAX},
          -0.0,
          std::numeric_limits<double>::infinity(),
          1e-300,
          true,
          false,
          Counter{std::numeric_limits<std::int64_t>::min()},
          Timestamp{-86400000}};
}

// Exact comparison: -0.0 is not 0.0, and a text keeps its bytes.
bool same(const Scalar& want, const Value& got) {
  return std::visit(
      [&](const auto& w) {
        using T = std::decay_t<decltype(w)>;
        const T* g = std::get_if<T>(&got);
        if (g == nullptr) return false;
        if constexpr (std::is_same_v<T, double>) {
          return std::signbit(w) == std::signbit(*g) &&
                 (w == *g || (std::isnan(w) && std::isnan(*g)));
        } else {
          return w == *g;
        }
      },
      want);
}

void expect_values(const Document& d, const std::string& where) {
  const auto values = every_kind();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto got = d.get(ObjId::root(), fmt::format("k{}", i));
    ASSERT_TRUE(got) << where << " " << i;
    EXPECT_TRUE(same(values[i], *got)) << where << " " << i;
  }
}

Document written() {
  Document d(numbered_actor(1, 0));
  const auto values = every_kind();
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_TRUE(d.put(ObjId::root(), fmt::format("k{}", i), values[i]));
  }
  return d;
}

TEST(ScalarStorage, EveryKindReadsBackExactlyWhereverItTravels) {
  Document d = written();
  expect_values(d, "written");
  d.commit();

  auto loaded = Document::load(d.save());
  ASSERT_TRUE(loaded) << loaded.error().message;
  expect_values(*loaded, "loaded");

  Document merged(numbered_actor(2, 0));
  ASSERT_TRUE(merged.merge(d));
  expect_values(merged, "merged");
}

// The hash of a change is computed from its values' bytes: it must not depend on how a value is
// held in memory.
TEST(ScalarStorage, ChangeHashOfEveryKindIsFixed) {
  Document d = written();
  const ChangeHash head = *d.commit();
  EXPECT_EQ(hex_text(head.data(), head.size()),
            "96bbd6ca317da1d03697af66061c24c969b47e279fde7eaa68271fcca9cf5358");
}

// A change that names another author's objects and supersedes its operations lists that author
// in its hash's head, in order of first reference; the hash must not depend on how the change's
// bytes are gathered, however many operations it has.
TEST(ScalarStorage, ChangeHashNamingOtherAuthorsIsFixed) {
  Document a(numbered_actor(1, 0));
  const ObjId map = *a.put_object(ObjId::root(), "m", ObjType::Map);
  const ObjId list = *a.put_object(ObjId::root(), "l", ObjType::List);
  ASSERT_TRUE(a.put(map, "k", std::string("first")));
  ASSERT_TRUE(a.insert(list, 0, std::int64_t{1}));
  a.commit();
  Document b = a.fork(numbered_actor(2, 0));
  Document c = a.fork(numbered_actor(3, 0));
  ASSERT_TRUE(c.put(map, "c", 2.5));
  c.commit();
  ASSERT_TRUE(b.merge(c));
  for (int i = 0; i < 20000; ++i) {
    ASSERT_TRUE(b.put(map, fmt::format("k{}", i), std::string(i % 7, 'x')));
  }
  ASSERT_TRUE(b.put(map, "k", std::string("second")));
  ASSERT_TRUE(b.put(map, "c", std::int64_t{3}));
  ASSERT_TRUE(b.insert(list, 1, true));
  const ChangeHash head = *b.commit();
  EXPECT_EQ(hex_text(head.data(), head.size()),
            "a011555db263a3a08c307d46bb66ffa23cd68334266f91eb96d496ba358ad8d6");
}

TEST(ScalarStorage, ListsAndBatchesOfMapsHoldEveryKind) {
  const auto values = every_kind();
  Document d(numbered_actor(1, 0));
  const ObjId list = *d.put_object(ObjId::root(), "l", ObjType::List);
  std::vector<Document::FieldPut> fields;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < values.size(); ++i) names.push_back(fmt::format("f{}", i));
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(d.insert(list, i, values[i]));
    fields.push_back({names[i], values[i]});
  }
  const Document::NewMapPut entry{"m", static_cast<std::uint32_t>(values.size())};
  ASSERT_TRUE(d.put_maps(ObjId::root(), std::span(&entry, 1), fields));
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_TRUE(same(values[i], *d.get(list, i))) << round << " " << i;
    }
    std::size_t visited = 0;
    d.for_each_map_field(
        ObjId::root(), [](std::string_view key) { return key == "m"; },
        [&](std::string_view field, const Scalar& value) {
          const std::size_t i = std::stoul(std::string(field.substr(1)));
          EXPECT_TRUE(same(values[i], Value(std::visit([](auto v) -> Value { return v; }, value))))
              << round << " " << i;
          ++visited;
        });
    EXPECT_EQ(visited, values.size());
    d = *Document::load(d.save());
  }
}

// Texts written and then rolled back leave the document's other texts as they were, and later
// writes read back their own.
TEST(ScalarStorage, TextsSurviveRollback) {
  Document d(numbered_actor(1, 0));
  ASSERT_TRUE(d.put(ObjId::root(), "kept", std::string(300, 'k')));
  d.commit();
  ASSERT_TRUE(d.put(ObjId::root(), "dropped", std::string(500, 'd')));
  ASSERT_TRUE(d.put(ObjId::root(), "kept", std::string("overwritten")));
  EXPECT_EQ(d.rollback(), 2u);
  ASSERT_TRUE(d.put(ObjId::root(), "later", std::string("after the rollback")));
  EXPECT_EQ(d.get(ObjId::root(), "kept"), Value(std::string(300, 'k')));
  EXPECT_EQ(d.get(ObjId::root(), "later"), Value(std::string("after the rollback")));
  EXPECT_FALSE(d.get(ObjId::root(), "dropped"));
  d.commit();

  ASSERT_TRUE(d.put(ObjId::root(), "last", std::string(129, 'z')));
  EXPECT_EQ(d.get(ObjId::root(), "last"), Value(std::string(129, 'z')));
  auto loaded = Document::load(d.save());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(dump(*loaded), dump(d));
}

}  // namespace
}  // namespace zarn::crdt
