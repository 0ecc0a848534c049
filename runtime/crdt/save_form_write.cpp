// Writing the compact byte form.

#include <openssl/evp.h>
#include <zstd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "runtime/crdt/byte_io.h"
#include "runtime/crdt/save_form.h"
#include "runtime/crdt/scalar_codec.h"

namespace zarn::crdt::detail {

namespace {
constexpr int kCompressionLevel = 3;
// Marks an actor or key that has no file index yet.
constexpr std::uint32_t kNone = UINT32_MAX;
// The largest counter the 48-bit field holds: no operation is numbered that high, so the
// references before the first operation name nothing.
constexpr OpId kNoOp{(std::uint64_t{1} << 48) - 1, 0};
}  // namespace

// Hashes with OpenSSL's one-shot EVP_Digest and keeps the first 8 of the digest's bytes.
std::array<std::uint8_t, 8> short_checksum(std::span<const std::uint8_t> bytes) {
  std::uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  std::array<std::uint8_t, 8> out{};
  std::copy(digest, digest + out.size(), out.begin());
  return out;
}

// Writes the body in the layout BodyDecoder reads: actors in order of their first change, the
// change list, then every op of every change spread over the sixteen columns, each column then
// written with its size. The object, key and reference state carries across changes in the order
// of doc.changes.
template <class Log>
std::vector<std::uint8_t> encode_body(const Log& doc) {
  // Maps a document actor index to its file index; only actors that author a change get one,
  // numbered by first appearance.
  std::vector<std::uint32_t> file_actor(doc.actors.size(), kNone);
  std::vector<std::uint32_t> actor_order;
  for (const Change& c : doc.changes) {
    if (file_actor[c.actor] == kNone) {
      file_actor[c.actor] = static_cast<std::uint32_t>(actor_order.size());
      actor_order.push_back(c.actor);
    }
  }
  ByteWriter out;
  out.uvarint(actor_order.size());
  for (std::uint32_t a : actor_order) out.raw(doc.actors[a].data(), doc.actors[a].size());
  out.uvarint(doc.changes.size());
  for (std::size_t i = 0; i < doc.changes.size(); ++i) {
    const Change& c = doc.changes[i];
    out.uvarint(file_actor[c.actor]);
    out.uvarint(c.seq);
    out.uvarint(c.start_op);
    out.uvarint(c.op_count);
    out.uvarint(c.dep_count);
    // Each dependency is written as its distance back from change i; for example, change 7
    // depending on change 4 writes 3.
    for (std::uint32_t d = 0; d < c.dep_count; ++d)
      out.uvarint(i - doc.change_deps[c.dep_begin + d]);
  }

  ByteWriter col[kColumnCount];
  col[kActionColumn].bytes.reserve(doc.ops.size());
  col[kObjColumn].bytes.reserve(doc.ops.size());
  col[kKeyColumn].bytes.reserve(doc.ops.size());
  col[kPredCountColumn].bytes.reserve(doc.ops.size());
  // Gives each key a file index at its first use; next_key counts the keys written so far.
  std::vector<std::uint32_t> file_key(doc.keys.size(), kNone);
  std::uint32_t next_key = 0;
  // Starting at kNoOp means no op in the first change can match last, earlier or prev by accident.
  OpId last = kNoOp, earlier = kNoOp, prev = kNoOp;
  for (const Change& c : doc.changes) {
    for (std::uint32_t k = 0; k < c.op_count; ++k) {
      const Op& op = doc.ops[c.op_begin + k];
      const std::uint64_t counter = op.id.counter;
      const std::uint8_t tag =
          op.action == Action::Put ? static_cast<std::uint8_t>(op.value_tag) : 0;
      col[kActionColumn].u8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(op.action) |
                                                      (op.insert << 2) | (op.on_list << 3) |
                                                      (tag << 4)));
      // Codes are tried in a fixed order starting with the root, so an object matching several
      // gets the first; the reader resolves each code on its own.
      if (op.obj.counter == 0) {
        col[kObjColumn].u8(kObjRoot);
      } else if (op.obj == last) {
        col[kObjColumn].u8(kObjSameAsLast);
      } else if (op.obj == earlier) {
        col[kObjColumn].u8(kObjSameAsEarlier);
      } else if (op.obj == prev) {
        col[kObjColumn].u8(kObjMadeByLast);
      } else {
        col[kObjColumn].u8(kObjExplicit);
        col[kObjActorColumn].uvarint(file_actor[op.obj.actor]);
        col[kObjCtrColumn].svarint(static_cast<std::int64_t>(counter - op.obj.counter));
      }
      // The root is tracked as OpId{}, because the reader sets root ops to OpId{}, so both sides
      // see the same last/earlier history.
      const OpId obj = op.obj.counter == 0 ? OpId{} : op.obj;
      if (!(obj == last)) {
        earlier = last;
        last = obj;
      }
      prev = op.id;

      if (op.on_list) {
        if (op.elem.counter == 0) {
          col[kElemActorColumn].uvarint(0);
        } else {
          col[kElemActorColumn].uvarint(file_actor[op.elem.actor] + 1);
          // References name earlier ops, so the difference is positive; for example, op counter 12
          // referencing counter 9 writes 3.
          col[kElemCtrColumn].svarint(static_cast<std::int64_t>(counter - op.elem.counter));
        }
      } else if (file_key[op.key] == kNone) {
        file_key[op.key] = next_key++;
        col[kKeyColumn].u8(0);
        const std::string_view key = doc.keys[op.key];
        col[kKeyLenColumn].uvarint(key.size());
        col[kKeyStrColumn].text(key);
      } else {
        col[kKeyColumn].uvarint(file_key[op.key] + 1);
      }

      if (op.action == Action::Put) {
        if (op.value_tag == ScalarTag::Text) {
          const std::string_view s = doc.texts.at(op.value_bits);
          col[kStrLenColumn].uvarint(s.size());
          col[kStrColumn].text(s);
        } else if (op.value_tag == ScalarTag::F64) {
          col[kF64Column].f64(std::bit_cast<double>(op.value_bits));
        } else if (tag_has_bits(op.value_tag)) {
          col[kIntColumn].svarint(static_cast<std::int64_t>(op.value_bits));
        }
      }
      const auto preds = doc.preds_of(c.op_begin + k);
      col[kPredCountColumn].uvarint(preds.size());
      for (const OpId pred : preds) {
        col[kPredActorColumn].uvarint(file_actor[pred.actor]);
        col[kPredCtrColumn].svarint(static_cast<std::int64_t>(counter - pred.counter));
      }
    }
  }
  // Columns are appended in enum order, each preceded by its byte length.
  for (const ByteWriter& c : col) {
    out.uvarint(c.bytes.size());
    out.raw(c.bytes.data(), c.bytes.size());
  }
  return std::move(out.bytes);
}

template std::vector<std::uint8_t> encode_body(const DocState&);
template std::vector<std::uint8_t> encode_body(const LogSnapshot&);

std::vector<std::uint8_t> seal_body(std::span<const std::uint8_t> body) {
  if (body.size() > UINT32_MAX) {
    std::fputs("expected a document body below 4 GiB\n", stderr);
    std::abort();
  }
  // Compresses straight into the space after the header, sized by ZSTD_compressBound, then trims
  // to the packed size.
  std::vector<std::uint8_t> out(kHeaderSize + ZSTD_compressBound(body.size()));
  const std::size_t packed = ZSTD_compress(out.data() + kHeaderSize, out.size() - kHeaderSize,
                                           body.data(), body.size(), kCompressionLevel);
  if (ZSTD_isError(packed)) {
    // Only an allocation failure inside zstd can get here; compressing never fails otherwise.
    std::fputs("expected zstd to compress a document body\n", stderr);
    std::abort();
  }
  out.resize(kHeaderSize + packed);
  std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
  out[4] = kFormatVersion;
  const auto length = static_cast<std::uint32_t>(body.size());
  // The length is written before the checksum is computed, because the checksum covers bytes 13
  // onward, which include the length.
  for (int i = 0; i < 4; ++i) out[13 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  const auto sum = short_checksum(std::span(out).subspan(13));
  std::copy(sum.begin(), sum.end(), out.begin() + 5);
  return out;
}

}  // namespace zarn::crdt::detail
