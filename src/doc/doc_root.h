#pragma once
// Where every workbook's history begins. Each process that starts a workbook from nothing
// makes the same first change (same author, same operations, so the same hash) holding the
// containers "wb", its "sheets" list and its "settings" map: two workbooks begun apart share
// these containers, and merging them keeps the sheets of both. A history begun elsewhere (a
// file written before workbooks began this way) is never merged raw with one on the shared
// root, since only one of two concurrent "wb" maps could be read: it is first copied onto the
// shared root, the same way in every process, so the copies merge as one.

#include "runtime/crdt/document.h"

namespace quillo {

// A document holding only the shared first change.
zarn::crdt::Document doc_shared_root();

// Whether the document's workbook map is the shared one, or it has none yet (then a merge
// cannot hide a workbook).
bool doc_on_shared_root(const zarn::crdt::Document& doc);

// `other`'s sheets (with their identities, cells, formats, colours, charts and comments) and
// settings copied onto the shared root, in one change whose author follows from `other`'s
// heads: every process that copies the same history makes the same change.
zarn::crdt::Document doc_rerooted(const zarn::crdt::Document& other);

// `doc` itself when it is on the shared root, else its copy onto it.
zarn::crdt::Document doc_on_shared_root_or_copied(zarn::crdt::Document doc);

}  // namespace quillo
