// The saver and the loader share one size rule: what save(limit) writes loads under the same
// limit to the same heads and contents, and what it refuses, load would refuse too, however
// well the document compresses.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::dump;

// Documents like the ones users make that compress far past any fixed ratio: long runs of one
// character, many copies of one long formula, and ordinary small values between them.
Document random_document(unsigned seed) {
  std::mt19937 rng(seed);
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  std::string formula = "=1";
  for (std::size_t depth = 1 + pick(400); depth > 0; --depth)
    formula = "=IF(A1>0," + formula + ",0)";
  Document doc(testing::numbered_actor(1, 0));
  auto sheet = doc.put_object(ObjId::root(), "cells", ObjType::Map);
  EXPECT_TRUE(sheet);
  auto list = doc.put_object(ObjId::root(), "order", ObjType::List);
  EXPECT_TRUE(list);
  const std::size_t edits = 1 + pick(120);
  for (std::size_t i = 0; i < edits; ++i) {
    const std::string key = std::to_string(pick(2000));
    switch (pick(5)) {
      case 0:
        EXPECT_TRUE(doc.put(*sheet, key, std::string(1 + pick(32'768), "xyz"[pick(3)])));
        break;
      case 1:
        EXPECT_TRUE(doc.put(*sheet, key, formula));
        break;
      case 2:
        EXPECT_TRUE(doc.put(*sheet, key, static_cast<double>(pick(1'000'000)) / 7));
        break;
      case 3:
        EXPECT_TRUE(doc.insert(*list, pick(doc.length(*list) + 1), std::string(pick(20), 'q')));
        break;
      default:
        EXPECT_TRUE(doc.delete_key(*sheet, key));
    }
    if (pick(8) == 0) doc.commit();
  }
  // A second author whose changes are merged in, as from another window.
  Document other = doc.fork(testing::numbered_actor(2, 0));
  EXPECT_TRUE(other.put(*sheet, "other", std::string(65'536, 'o')));
  other.commit();
  EXPECT_TRUE(doc.merge(other));
  doc.commit();
  return doc;
}

std::uint64_t body_length(const std::vector<std::uint8_t>& form) {
  std::uint64_t length = 0;
  for (int i = 0; i < 4; ++i) length |= std::uint64_t{form[13 + i]} << (8 * i);
  return length;
}

TEST(SaveLimit, WhatIsSavedLoadsBackAndWhatIsRefusedWouldNotLoad) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Document doc = random_document(seed);
    const std::vector<std::uint8_t> form = doc.save();
    const std::uint64_t body = body_length(form);
    const std::uint64_t largest = std::max<std::uint64_t>(body, form.size());
    // Under the real limit, and at limits just around the document's own sizes.
    const std::size_t limits[] = {Document::kDefaultMaxBodyBytes,
                                  largest,
                                  largest - 1,
                                  form.size(),
                                  form.size() - 1,
                                  body,
                                  body - 1};
    for (const std::size_t limit : limits) {
      SCOPED_TRACE(limit);
      auto saved = doc.save(limit);
      auto loaded = Document::load(form, limit);
      ASSERT_EQ(saved.has_value(), loaded.has_value())
          << (loaded ? std::string("the saver refused what loads") : loaded.error().message);
      if (!saved) {
        EXPECT_GT(saved.error().bytes, limit);
        continue;
      }
      EXPECT_EQ(*saved, form);
    }
    auto reloaded = Document::load(form);
    ASSERT_TRUE(reloaded) << reloaded.error().message;
    EXPECT_EQ(reloaded->heads(), doc.heads());
    EXPECT_EQ(dump(*reloaded), dump(doc));
  }
}

TEST(SaveLimit, BodiesThatCompressPastAnyRatioLoad) {
  // 64 cells of 32,768 equal characters: two megabytes of body in a file of a few hundred bytes.
  Document doc;
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(doc.put(ObjId::root(), std::to_string(i), std::string(32'768, 'x')));
  }
  doc.commit();
  auto saved = doc.save(Document::kDefaultMaxBodyBytes);
  ASSERT_TRUE(saved);
  ASSERT_LT(saved->size() * 1024, body_length(*saved));
  auto loaded = Document::load(*saved);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->heads(), doc.heads());
  EXPECT_EQ(dump(*loaded), dump(doc));
}

}  // namespace
}  // namespace zarn::crdt
