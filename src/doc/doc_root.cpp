#include "doc/doc_root.h"

#include <cstdint>

#include "doc/doc_containers.h"
#include "doc/doc_settings.h"
#include "doc/doc_sheets.h"
#include "doc/doc_values.h"

namespace quillo {

using zarn::crdt::ActorId;
using zarn::crdt::Document;
using zarn::crdt::ObjId;
using zarn::crdt::ObjType;

namespace {

// The author of the shared first change: fixed for ever, since it is part of the change's hash.
constexpr ActorId kRootActor = {0x71, 0x75, 0x69, 0x6c, 0x6c, 0x6f, 0x2d, 0x77,
                                0x62, 0x2d, 0x72, 0x6f, 0x6f, 0x74, 0x2d, 0x31};

const ObjId& shared_workbook_map() {
  static const ObjId id = [] {
    const Document root = doc_shared_root();
    const auto wb = doc_lookup_workbook_map(root);
    if (!wb) doc_expectation_failed("the shared first change makes the workbook map");
    return *wb;
  }();
  return id;
}

// An author for the copy of a history, from the history's heads (hashes already): the same
// heads always give the same author, and different ones practically never do.
ActorId copy_author(const Document& other) {
  ActorId actor{};
  std::uint8_t round = 0;
  for (const auto& head : other.heads()) {
    for (std::size_t i = 0; i < actor.size(); ++i) {
      actor[i] = static_cast<std::uint8_t>(actor[i] ^ head[i] ^ head[i + actor.size()] ^ round);
    }
    ++round;
  }
  // Never the root's author.
  if (actor == kRootActor) actor[0] ^= 1;
  return actor;
}

}  // namespace

Document doc_shared_root() {
  Document root(kRootActor);
  auto wb = root.put_object(ObjId::root(), "wb", ObjType::Map);
  if (!wb || !root.put_object(*wb, "sheets", ObjType::List) ||
      !root.put_object(*wb, "settings", ObjType::Map)) {
    doc_expectation_failed("put_object on a new document never fails");
  }
  root.commit();
  return root;
}

bool doc_on_shared_root(const Document& doc) {
  const auto wb = doc_lookup_workbook_map(doc);
  return !wb || *wb == shared_workbook_map();
}

Document doc_rerooted(const Document& other) {
  Document copy(copy_author(other));
  // The copy has no history of its own: it takes the root's over and writes as its author.
  if (!copy.take_history(doc_shared_root())) {
    doc_expectation_failed("a new document takes a history over");
  }
  (void)doc_append_sheets_from(copy, other);
  doc_write_settings(copy, doc_read_settings(other));
  copy.commit();
  return copy;
}

Document doc_on_shared_root_or_copied(Document doc) {
  if (doc_on_shared_root(doc)) return doc;
  return doc_rerooted(doc);
}

}  // namespace quillo
