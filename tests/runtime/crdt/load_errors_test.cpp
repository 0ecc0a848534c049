// Untrusted bytes: damaged files and crafted bodies give readable errors, never a crash.

#include <gtest/gtest.h>

#include <functional>

#include "doc_dump.h"
#include "runtime/crdt/byte_io.h"
#include "runtime/crdt/document.h"
#include "runtime/crdt/save_form.h"

namespace zarn::crdt {
namespace {

using detail::ByteWriter;
using Bytes = std::vector<std::uint8_t>;

ActorId actor(std::uint8_t n) {
  return testing::numbered_actor(n, 0);
}

Bytes sample_file() {
  Document d(actor(1));
  auto cells = *d.put_object(ObjId::root(), "cells", ObjType::Map);
  auto list = *d.put_object(ObjId::root(), "sheets", ObjType::List);
  for (int i = 0; i < 20; ++i) {
    auto cell = *d.put_object(cells, std::to_string(i) + ",0", ObjType::Map);
    EXPECT_TRUE(d.put(cell, "raw", std::string("=A1+") + std::to_string(i)));
    EXPECT_TRUE(d.insert(list, 0, std::int64_t{i}));
    if (i % 5 == 0) d.commit();
  }
  EXPECT_TRUE(d.put(cells, "0,0", 1.5));
  return d.save();
}

// Recomputes the checksum over every byte from offset 13 and writes it back starting at offset 5.
// A case that edits the header or the body then gets past the checksum check and reaches the later
// check it targets.
void reseal(Bytes& file) {
  const auto sum = detail::short_checksum(std::span(file).subspan(13));
  std::copy(sum.begin(), sum.end(), file.begin() + 5);
}

// Collapses a load into one string, either "loaded" or the error message, so that each case can
// compare or search a single value.
std::string load_error(const Bytes& bytes) {
  auto loaded = Document::load(bytes);
  return loaded ? "loaded" : loaded.error().message;
}

TEST(LoadErrors, DamagedFilesGiveErrors) {
  const Bytes good = sample_file();
  // The untouched file must load; otherwise every damaged case below would pass for the wrong
  // reason.
  ASSERT_EQ(load_error(good), "loaded");
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* expected;
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "truncated"},
      {"other bytes",
       [](Bytes& b) {
         b.assign({'P', 'K', 3, 4, 0, 0});
       },
       "not a document"},
      {"header only", [](Bytes& b) { b.erase(b.begin() + 10, b.end()); }, "truncated"},
      {"unknown version", [](Bytes& b) { b[4] = 2; }, "unsupported document version 2"},
      {"flipped body bit", [](Bytes& b) { b[b.size() / 2] ^= 0x10; }, "checksum"},
      {"cut short", [](Bytes& b) { b.pop_back(); }, "checksum"},
      {"wrong checksum", [](Bytes& b) { b[7] ^= 1; }, "checksum"},
      {"impossible length",
       [](Bytes& b) {
         // Overwrites the top byte of the four-byte little-endian declared size at offsets 13 to
         // 16. The declared size then exceeds the default limit, which is a different failure from
         // a checksum mismatch.
         b[16] = 0x7f;
         reseal(b);
       },
       "impossible size"},
      {"length off by one",
       [](Bytes& b) {
         // Flips the lowest bit of the declared size, so it is off by one from the real body and
         // fails the size comparison rather than the bound.
         b[13] ^= 1;
         reseal(b);
       },
       "declared size"},
      {"not compressed",
       [](Bytes& b) {
         // Fills everything after the size field with one repeated byte, keeping the length and a
         // valid checksum, so only decompression can object.
         for (std::size_t i = 17; i < b.size(); ++i) b[i] = 0x55;
         reseal(b);
       },
       "not valid compressed data"},
      {"cut short and resealed",
       [](Bytes& b) {
         // Drops the last three bytes and reseals, so the checksum matches the shorter body but
         // the compressed stream ends early.
         b.erase(b.end() - 3, b.end());
         reseal(b);
       },
       "not valid compressed data"},
  };
  // Each case damages its own fresh copy of the good file, so no damage carries over into the next
  // case.
  for (const Case& c : cases) {
    Bytes b = good;
    c.damage(b);
    EXPECT_NE(load_error(b).find(c.expected), std::string::npos) << c.name << ": " << load_error(b);
  }
  // Every truncation fails cleanly.
  for (std::size_t n = 0; n < good.size(); ++n) {
    // Every strict prefix, from zero bytes up to one byte short, must be refused, whatever field
    // the cut lands in.
    EXPECT_NE(load_error(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))),
              "loaded");
  }
}

// A hand-made body: by default one actor and one change putting "k" = "v" in the root map.
struct Crafted {
  // Changes name their actor by an index into this list, so index 0 is this first actor.
  std::vector<ActorId> actors{actor(1)};
  struct Change {
    // A change is written as these four numbers followed by the count and values of backs; the
    // default is actor index 0, sequence 1, counters starting at 1, one operation.
    std::uint64_t actor = 0, seq = 1, start = 1, count = 1;
    std::vector<std::uint64_t> backs;
  };
  std::vector<Change> changes{Change{}};
  // One writer per column, indexed by the detail column constants; file() emits them in array
  // order, each prefixed with its byte length.
  ByteWriter col[detail::kColumnCount];

  Crafted() { put_root_text("k", "v"); }

  // Appends exactly one operation's entries to the columns it uses. Each added change with a count
  // of 1 needs one more call, or the columns would hold fewer operations than the changes declare.
  void put_root_text(std::string_view key, std::string_view value) {
    col[detail::kActionColumn].u8(2 | (6 << 4));
    col[detail::kObjColumn].u8(detail::kObjRoot);
    col[detail::kKeyColumn].u8(0);
    col[detail::kKeyLenColumn].uvarint(key.size());
    col[detail::kKeyStrColumn].text(key);
    col[detail::kStrLenColumn].uvarint(value.size());
    col[detail::kStrColumn].text(value);
    col[detail::kPredCountColumn].u8(0);
  }

  // Lays out the body as the actor count and ids, then the change count and each change's fields,
  // then the length-prefixed columns. seal_body turns the result into file bytes that
  // Document::load accepts.
  Bytes file() const {
    ByteWriter w;
    w.uvarint(actors.size());
    for (const ActorId& a : actors) w.raw(a.data(), a.size());
    w.uvarint(changes.size());
    for (const Change& c : changes) {
      w.uvarint(c.actor);
      w.uvarint(c.seq);
      w.uvarint(c.start);
      w.uvarint(c.count);
      w.uvarint(c.backs.size());
      for (auto b : c.backs) w.uvarint(b);
    }
    for (const ByteWriter& c : col) {
      w.uvarint(c.bytes.size());
      w.raw(c.bytes.data(), c.bytes.size());
    }
    return detail::seal_body(w.bytes);
  }
};

TEST(LoadErrors, BodiesAreBoundedByTheCallersLimit) {
  const Bytes file = sample_file();
  std::uint64_t body = 0;
  // Reads the declared body size from bytes 13 to 16, lowest byte first. A limit equal to it must
  // load, and a limit one less must be refused.
  for (int i = 0; i < 4; ++i) body |= std::uint64_t{file[13 + i]} << (8 * i);
  ASSERT_TRUE(Document::load(file, body));
  const auto refused = Document::load(file, body - 1);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("impossible size"), std::string::npos);
}

TEST(LoadErrors, CraftedBodiesGiveErrors) {
  ASSERT_EQ(load_error(Crafted().file()), "loaded");
  struct Case {
    const char* name;
    std::function<void(Crafted&)> craft;
    const char* expected;
  };
  // Adds a change together with its one operation, an overwrite of "k" with "w", so the operation
  // count still matches the columns.
  const auto second_change = [](Crafted& c, Crafted::Change ch) {
    c.changes.push_back(ch);
    c.put_root_text("k", "w");
  };
  const Case cases[] = {
      {"actor listed twice", [](Crafted& c) { c.actors.push_back(actor(1)); }, "actor twice"},
      {"unknown actor", [](Crafted& c) { c.changes[0].actor = 1; }, "unknown actor"},
      {"no operations", [](Crafted& c) { c.changes[0].count = 0; }, "impossible operation count"},
      {"more operations than bytes", [](Crafted& c) { c.changes[0].count = 1u << 30; },
       "impossible operation count"},
      {"counter zero", [](Crafted& c) { c.changes[0].start = 0; }, "impossible operation counters"},
      {"counter too large", [](Crafted& c) { c.changes[0].start = std::uint64_t{1} << 60; },
       "impossible operation counters"},
      {"first change has a dependency", [](Crafted& c) { c.changes[0].backs = {1}; },
       "impossible dependency count"},
      {"dependency on itself",
       [&](Crafted& c) {
         // The braces follow Change's field order: actor, seq, start, count, backs.
         second_change(c, {0, 2, 2, 1, {0}});
       },
       "missing dependency"},
      {"duplicate (actor, sequence)",
       [&](Crafted& c) {
         // Reuses sequence 1, which the first change already holds, while its counters stay
         // distinct.
         second_change(c, {0, 1, 2, 1, {1}});
       },
       "duplicate change 1 of actor"},
      {"sequence gap",
       [&](Crafted& c) {
         // Sequence 3 skips 2, so the change has no predecessor from its own actor.
         second_change(c, {0, 3, 2, 1, {1}});
       },
       "missing its predecessor"},
      {"reused counters",
       [&](Crafted& c) {
         // Starts at counter 1, which overlaps the first change's only operation.
         second_change(c, {0, 2, 1, 1, {1}});
       },
       "impossible operation counters"},
      {"repeated dependency",
       [&](Crafted& c) {
         second_change(c, {0, 2, 2, 1, {1}});
         // A valid third change would be accepted; only the repeated back value makes it fail.
         second_change(c, {0, 3, 3, 1, {1, 1}});
       },
       "repeats a dependency"},
      {"supersedes nothing",
       [](Crafted& c) {
         // Gives the document's first operation a predecessor (actor 0, counter 1), though nothing
         // earlier exists for it to supersede.
         c.col[detail::kPredCountColumn].bytes = {1};
         c.col[detail::kPredActorColumn].uvarint(0);
         c.col[detail::kPredCtrColumn].svarint(1);
       },
       "impossible predecessor"},
      {"unknown object",
       [](Crafted& c) {
         c.col[detail::kObjColumn].bytes = {detail::kObjExplicit};
         c.col[detail::kObjActorColumn].uvarint(0);
         c.col[detail::kObjCtrColumn].svarint(0);
       },
       "impossible object reference"},
      {"object that was never made",
       [](Crafted& c) {
         // Moves the change's counters to start at 5, so an explicit reference to counter 2 names
         // no operation that could have made an object.
         c.changes[0].start = 5;
         c.col[detail::kObjColumn].bytes = {detail::kObjExplicit};
         c.col[detail::kObjActorColumn].uvarint(0);
         c.col[detail::kObjCtrColumn].svarint(2);
       },
       "targets an unknown object"},
      {"object reference without history",
       [](Crafted& c) { c.col[detail::kObjColumn].bytes = {detail::kObjSameAsLast}; },
       "without a previous object"},
      {"unknown object kind", [](Crafted& c) { c.col[detail::kObjColumn].bytes = {9}; },
       "unknown object reference kind"},
      {"list operation on the root map",
       [](Crafted& c) {
         // Rebuilds from scratch and swaps the key columns for an element reference. The root map
         // then receives a list-style operation.
         c = Crafted();
         c.col[detail::kActionColumn].bytes = {2 | 4 | 8 | (6 << 4)};
         c.col[detail::kKeyColumn].bytes.clear();
         c.col[detail::kKeyLenColumn].bytes.clear();
         c.col[detail::kKeyStrColumn].bytes.clear();
         c.col[detail::kElemActorColumn].uvarint(0);
       },
       "list operation on a map"},
      {"unknown scalar tag",
       [](Crafted& c) { c.col[detail::kActionColumn].bytes = {2 | (12 << 4)}; },
       "malformed operation"},
      {"key past its column", [](Crafted& c) { c.col[detail::kKeyLenColumn].bytes = {50}; },
       "truncated key"},
      {"text past its column", [](Crafted& c) { c.col[detail::kStrLenColumn].bytes = {50}; },
       "text column is truncated"},
      {"extra column bytes", [](Crafted& c) { c.col[detail::kStrColumn].u8('x'); },
       "text column has trailing bytes"},
      {"unknown key reference", [](Crafted& c) { c.col[detail::kKeyColumn].bytes = {4}; },
       "unknown key reference"},
  };
  for (const Case& c : cases) {
    // A fresh default body per case keeps one case's edits out of the next.
    Crafted crafted;
    c.craft(crafted);
    const std::string got = load_error(crafted.file());
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.name << ": " << got;
  }
}

TEST(LoadErrors, ImpossibleCountsAreRefusedBeforeAllocating) {
  // Both counts are far larger than the handful of bytes that follow, so the loader must refuse
  // them from the count alone. The second writer declares zero actors so that the change count is
  // read next.
  for (std::uint64_t count : {std::uint64_t{1} << 40, std::uint64_t{UINT64_MAX}}) {
    ByteWriter w;
    w.uvarint(count);
    EXPECT_NE(load_error(detail::seal_body(w.bytes)).find("impossible actor count"),
              std::string::npos);
    ByteWriter v;
    v.uvarint(0);
    v.uvarint(count);
    EXPECT_NE(load_error(detail::seal_body(v.bytes)).find("impossible change count"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace zarn::crdt
