// A change's hash: SHA-256 of its canonical bytes, which name actors by their bytes (never by a
// document's local actor index), so every document computes the same hash for the same change.

#include <openssl/evp.h>

#include <algorithm>
#include <bit>

#include "runtime/crdt/doc_state.h"
#include "runtime/crdt/scalar_codec.h"

namespace zarn::crdt::detail {

namespace {

// Actors other than the change's author, in order of first reference.
class ActorRefs {
 public:
  explicit ActorRefs(std::uint32_t author) : author_(author) {}
  std::uint64_t ref(std::uint32_t actor) {
    if (actor == author_) return 0;
    for (std::size_t i = 0; i < others.size(); ++i) {
      if (others[i] == actor) return i + 1;
    }
    others.push_back(actor);
    return others.size();
  }
  std::vector<std::uint32_t> others;

 private:
  std::uint32_t author_;
};

// The canonical bytes of a change's operations, handed to `sink` in pieces of a few kilobytes:
// a change of millions of operations is hashed without holding its bytes at once.
template <class Sink>
void write_change_ops(const DocState& doc, const Change& c, ActorRefs& refs, Sink&& sink) {
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  ByteWriter body;
  body.bytes.reserve(kPiece + 256);
  const auto id = [&](OpId v) {
    body.uvarint(v.counter == 0 ? 0 : refs.ref(v.actor));
    body.uvarint(v.counter);
  };
  for (std::uint32_t i = 0; i < c.op_count; ++i) {
    const Op& op = doc.ops[c.op_begin + i];
    const std::uint8_t tag = op.action == Action::Put ? static_cast<std::uint8_t>(op.value_tag) : 0;
    body.u8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(op.action) | (op.insert << 2) |
                                      (op.on_list << 3) | (tag << 4)));
    id(op.obj);
    if (op.on_list) {
      id(op.elem);
    } else {
      const std::string_view key = doc.keys[op.key];
      body.uvarint(key.size());
      body.text(key);
    }
    if (op.action == Action::Put) {
      if (op.value_tag == ScalarTag::Text) {
        const std::string_view s = doc.texts.at(op.value_bits);
        body.uvarint(s.size());
        body.text(s);
      } else if (op.value_tag == ScalarTag::F64) {
        body.f64(std::bit_cast<double>(op.value_bits));
      } else if (tag_has_bits(op.value_tag)) {
        body.uvarint(op.value_bits);
      }
    }
    const auto preds = doc.preds_of(c.op_begin + i);
    body.uvarint(preds.size());
    for (const OpId pred : preds) id(pred);
    if (body.bytes.size() >= kPiece) {
      sink(body.bytes);
      body.bytes.clear();
    }
  }
  sink(body.bytes);
}

}  // namespace

ChangeHash hash_change(const DocState& doc, const Change& c) {
  // The head names the other actors the operations refer to, in order of first reference, and
  // comes first: one walk finds them, a second hashes the operations after the head.
  ActorRefs refs(c.actor);
  write_change_ops(doc, c, refs, [](const std::vector<std::uint8_t>&) {});

  ByteWriter head;
  head.raw(doc.actors[c.actor].data(), doc.actors[c.actor].size());
  head.uvarint(c.seq);
  head.uvarint(c.start_op);
  head.uvarint(c.op_count);
  std::vector<ChangeHash> deps;
  deps.reserve(c.dep_count);
  for (std::uint32_t d = 0; d < c.dep_count; ++d) {
    deps.push_back(doc.changes[doc.change_deps[c.dep_begin + d]].hash);
  }
  std::sort(deps.begin(), deps.end());
  head.uvarint(deps.size());
  for (const ChangeHash& h : deps) head.raw(h.data(), h.size());
  head.uvarint(refs.others.size());
  for (std::uint32_t a : refs.others) head.raw(doc.actors[a].data(), doc.actors[a].size());

  ChangeHash out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned int size = 0;
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  EVP_DigestUpdate(ctx, head.bytes.data(), head.bytes.size());
  // The walk meets the actors in the same order again, so the references it writes are those
  // the head lists.
  ActorRefs same(c.actor);
  write_change_ops(doc, c, same, [&](const std::vector<std::uint8_t>& piece) {
    EVP_DigestUpdate(ctx, piece.data(), piece.size());
  });
  EVP_DigestFinal_ex(ctx, out.data(), &size);
  EVP_MD_CTX_free(ctx);
  return out;
}

}  // namespace zarn::crdt::detail
