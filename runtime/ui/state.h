#pragma once
// The toolkit state lent to every widget operation. Its first field is the workbook
// document, owned here but defined by the document library: the toolkit only holds it, so
// it needs no more than the declaration below.

#include <concepts>
#include <cstdint>
#include <memory>

namespace zarn::crdt {
class Document;
}

namespace zarn::ui::state {

// Owns the document through a deleter supplied by whoever created it, so this header can
// hold a document whose type is incomplete here.
using DocumentPtr = std::unique_ptr<crdt::Document, void (*)(crdt::Document*)>;

// Takes ownership of a document; instantiated where the document's type is complete.
template <class Doc>
requires std::same_as<Doc, crdt::Document> DocumentPtr own_document(std::unique_ptr<Doc> doc) {
  return DocumentPtr(doc.release(), [](crdt::Document* d) { delete static_cast<Doc*>(d); });
}

inline DocumentPtr no_document() {
  return DocumentPtr(nullptr, [](crdt::Document*) {});
}

struct State {
  DocumentPtr document;
  std::uint64_t frame = 0;  // frames drawn so far

  explicit State(DocumentPtr doc) : document(std::move(doc)) {}
  crdt::Document& doc() { return *document; }
  const crdt::Document& doc() const { return *document; }
};

}  // namespace zarn::ui::state
