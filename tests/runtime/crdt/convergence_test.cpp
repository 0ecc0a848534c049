// Random edits on several forks, merged in different orders and through save and load, must read
// exactly alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "doc_dump.h"
#include "runtime/crdt/document.h"

namespace zarn::crdt {
namespace {

using testing::dump;

// Actors differ only at byte 3. The base uses 100, so its actor differs from those of peers 1 to
// 4.
ActorId actor(std::uint8_t n) {
  return testing::numbered_actor(n, 3);
}

// Walks every object reachable from id, depth first, and sorts ids into maps and lists. For a map
// it follows every concurrent value of each key through get_all, so objects under a conflicting
// key are reached too. Objects no longer in the tree are not found, which is why Editor keeps
// stale_.
void collect(const Document& doc, const ObjId& id, std::vector<ObjId>& maps,
             std::vector<ObjId>& lists) {
  auto visit = [&](const Value& v) {
    if (const auto* r = std::get_if<ObjRef>(&v)) collect(doc, r->id, maps, lists);
  };
  if (doc.object_type(id) == ObjType::List) {
    lists.push_back(id);
    for (std::size_t i = 0; i < doc.length(id); ++i) visit(*doc.get(id, i));
  } else {
    maps.push_back(id);
    for (const auto& key : doc.keys(id)) {
      for (const Value& v : doc.get_all(id, key)) visit(v);
    }
  }
}

// Draws every random choice from one seeded generator, so a seed replays the same edits. stale_
// carries over between calls and between peers.
class Editor {
 public:
  explicit Editor(unsigned seed) : rng_(seed) {}

  // Writes count random operations into doc, committing now and then. At the end it either commits
  // or rolls back whatever is still pending.
  void edit(Document& doc, int count) {
    std::vector<ObjId> maps, lists;
    collect(doc, ObjId::root(), maps, lists);
    // Removed objects stay writable by id; writes to them must stay invisible everywhere.
    for (const ObjId& id : stale_) {
      // A stale id is used only if this doc knows it as a map. It may have been made on another
      // peer not yet merged here, or in writes later rolled back.
      if (doc.object_type(id) == ObjType::Map) maps.push_back(id);
    }
    for (int i = 0; i < count; ++i) {
      // maps always holds at least the root, so pick never gets zero here.
      const ObjId map = maps[pick(maps.size())];
      // Keys come from a to d only, so writes often collide and build conflicts.
      const std::string key = std::string(1, static_cast<char>('a' + pick(4)));
      switch (pick(9)) {
        case 0:
        case 1:
          ASSERT_TRUE(doc.put(map, key, scalar()));
          break;
        case 2:
          ASSERT_TRUE(doc.delete_key(map, key));
          break;
        case 3: {
          // One new object in three is a list. Its id joins maps or lists, so later steps in this
          // call can write into it.
          auto made = doc.put_object(map, key, pick(3) == 0 ? ObjType::List : ObjType::Map);
          ASSERT_TRUE(made);
          (doc.object_type(*made) == ObjType::Map ? maps : lists).push_back(*made);
          // About one new object in four is remembered as stale. Later edits keep writing to it by
          // id even after a delete takes it out of the tree.
          if (pick(4) == 0) stale_.push_back(*made);
          break;
        }
        default: {
          // Skipping when there are no lists keeps pick from being called with zero.
          if (lists.empty()) break;
          const ObjId list = lists[pick(lists.size())];
          const std::size_t len = doc.length(list);
          if (len > 0 && pick(3) == 0) {
            ASSERT_TRUE(doc.delete_index(list, pick(len)));
          } else if (pick(4) == 0) {
            auto made = doc.insert_object(list, pick(len + 1), ObjType::Map);
            ASSERT_TRUE(made);
            maps.push_back(*made);
          } else {
            // pick(len + 1) lets an insertion land at the very end as well.
            ASSERT_TRUE(doc.insert(list, pick(len + 1), scalar()));
          }
        }
      }
      if (pick(5) == 0) doc.commit();
    }
    // One edit in six rolls back everything written since the last random commit.
    if (pick(6) == 0) {
      doc.rollback();
    } else {
      doc.commit();
    }
  }

  // Uniform over 0 to n-1, so n must be at least 1. Public because the test also draws edit
  // counts, merge pairs and reload choices from it.
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }

 private:
  // Six scalar kinds. A string is a run of up to two x's followed by a number below 100.
  Scalar scalar() {
    switch (pick(6)) {
      case 0:
        return std::string(pick(3), 'x') + std::to_string(pick(100));
      case 1:
        return static_cast<std::int64_t>(pick(1000)) - 500;
      case 2:
        return pick(2) == 0;
      case 3:
        return 0.5 * static_cast<double>(pick(10));
      case 4:
        return Null{};
      default:
        return std::uint64_t{pick(7)};
    }
  }
  std::mt19937 rng_;
  // Ids made across every edit call and peer, kept even when their key is later deleted or
  // overwritten.
  std::vector<ObjId> stale_;
};

// A save-and-load round trip. Callers compare dump and heads against the source.
Document reload(Document& doc) {
  auto loaded = Document::load(doc.save());
  EXPECT_TRUE(loaded) << loaded.error().message;
  return std::move(*loaded);
}

TEST(Convergence, RandomEditsMergedInAnyOrderReadAlike) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Editor editor(seed);
    Document base(actor(100));
    ASSERT_TRUE(base.put_object(ObjId::root(), "l", ObjType::List));
    base.commit();
    std::vector<Document> peers;
    // Four peers forked from the same committed base, each with its own actor 1 to 4.
    for (std::uint8_t i = 0; i < 4; ++i) peers.push_back(base.fork(actor(i + 1)));

    for (int round = 0; round < 6; ++round) {
      for (Document& p : peers) editor.edit(p, static_cast<int>(editor.pick(12)));
      // Three random merges per round. to and from may be the same peer.
      for (int m = 0; m < 3; ++m) {
        const std::size_t to = editor.pick(peers.size()), from = editor.pick(peers.size());
        ASSERT_TRUE(peers[to].merge(peers[from]));
      }
      // A peer may continue from its own saved file.
      const std::size_t r = editor.pick(peers.size());
      Document loaded = reload(peers[r]);
      ASSERT_EQ(dump(loaded), dump(peers[r]));
      ASSERT_EQ(loaded.heads(), peers[r].heads());
    }

    std::vector<std::string> dumps;
    std::vector<std::vector<ChangeHash>> heads;
    // Records dump and heads of the merged document and of its reloaded copy. Each order thus adds
    // two entries, and all must equal the first.
    const auto finish = [&](Document doc) {
      dumps.push_back(dump(doc));
      heads.push_back(doc.heads());
      Document again = reload(doc);
      dumps.push_back(dump(again));
      heads.push_back(again.heads());
    };
    // Three merge orders from different shuffles. Order 2 merges reloaded peers instead of forks,
    // so loaded documents are tested as merge sources too.
    for (int order = 0; order < 3; ++order) {
      std::vector<std::size_t> idx = {0, 1, 2, 3};
      std::shuffle(idx.begin(), idx.end(), std::mt19937(seed * 7 + order));
      // Merging into a fork leaves the peers untouched for the later orders.
      Document target = peers[idx[0]].fork();
      for (std::size_t k = 1; k < idx.size(); ++k) {
        Document source = order == 2 ? reload(peers[idx[k]]) : peers[idx[k]].fork();
        ASSERT_TRUE(target.merge(source));
        ASSERT_TRUE(target.merge(source));  // idempotent
      }
      finish(std::move(target));
    }
    for (std::size_t i = 1; i < dumps.size(); ++i) {
      ASSERT_EQ(dumps[i], dumps[0]) << "ordering " << i;
      ASSERT_EQ(heads[i], heads[0]) << "ordering " << i;
    }
  }
}

}  // namespace
}  // namespace zarn::crdt
