// Reading the compact byte form. The bytes are untrusted: every count is checked against the bytes
// that must back it before anything is allocated, and every change goes through the same checks
// as a merged one.

#include <zstd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "runtime/crdt/byte_io.h"
#include "runtime/crdt/save_form.h"
#include "runtime/crdt/scalar_codec.h"

namespace zarn::crdt::detail {

namespace {

// Error messages name a column by its index, so this array must follow the order of the Column
// enum exactly; a column added there needs its name at the same position here, or every later name
// shifts.
constexpr const char* kColumnNames[kColumnCount] = {"action",
                                                    "object",
                                                    "object actor",
                                                    "object counter",
                                                    "key",
                                                    "key length",
                                                    "key text",
                                                    "element actor",
                                                    "element counter",
                                                    "integer",
                                                    "float",
                                                    "text length",
                                                    "text",
                                                    "predecessor count",
                                                    "predecessor actor",
                                                    "predecessor counter"};

// List and history scans allowed while loading, so crafted input cannot make loading quadratic.
constexpr std::uint64_t kLoadWorkLimit = std::uint64_t{1} << 28;

using Result = std::expected<std::unique_ptr<DocState>, std::string>;

// A change as read from the change list, before its operations: actor is a 0-based file actor
// index, and its dependencies are absolute change indexes stored in deps_ from dep_begin for
// dep_count entries.
struct RawChange {
  std::uint64_t actor, seq, start_op, op_count;
  std::uint32_t dep_begin, dep_count;
};

// Rebuilds a DocState from a decompressed body in one pass: actors, then the change list, then
// each change's operations pulled in step from the sixteen column readers. The object, key and
// reference state in its fields carries across changes, just as encode_body wrote it, so changes
// must be read in file order.
class BodyDecoder {
 public:
  // The document gets a fresh random actor as its own; read_actors rejects a file that lists that
  // same actor.
  explicit BodyDecoder(std::span<const std::uint8_t> body)
      : body_(body), doc_(std::make_unique<DocState>(random_actor())) {}

  // Undo recording is off and the work limit is lowered only while loading, and both are restored
  // just before the document is returned; on any failure the document is dropped instead.
  Result run() {
    doc_->record_undo = false;
    doc_->work_limit = kLoadWorkLimit;
    ByteReader r(body_);
    if (auto ok = read_actors(r); !ok) return std::unexpected(ok.error());
    if (auto ok = read_changes(r); !ok) return std::unexpected(ok.error());
    // Each column is its byte length followed by its bytes; a bad length makes take fail and
    // r.ok() false, which is reported with that column's name.
    std::vector<ByteReader> cols;
    for (int k = 0; k < kColumnCount; ++k) {
      const std::uint64_t size = r.uvarint();
      cols.emplace_back(r.take(size));
      if (!r.ok()) return fail(fmt::format("the {} column is truncated", kColumnNames[k]));
    }
    if (!r.at_end()) return fail("the document body has trailing bytes");
    // The action column holds exactly one byte per operation, so its size must equal the sum of
    // the changes' op counts.
    if (cols[kActionColumn].remaining() != total_ops_) {
      return fail("the operation count does not match the operation columns");
    }
    reserve(cols);
    for (std::size_t i = 0; i < changes_.size(); ++i) {
      if (auto ok = read_change(i, cols); !ok) return std::unexpected(ok.error());
    }
    // After the last change every column must be used up; leftover bytes mean the columns and the
    // change list disagree.
    for (int k = 0; k < kColumnCount; ++k) {
      if (!cols[k].at_end())
        return fail(fmt::format("the {} column has trailing bytes", kColumnNames[k]));
    }
    doc_->record_undo = true;
    doc_->work_limit = UINT64_MAX;
    return std::move(doc_);
  }

 private:
  static std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
  }

  // Sizes the document's arrays once from the columns (each op, predecessor and text takes at
  // least a byte of the body in them), so that loading copies no array as it grows: a doubling
  // array briefly holds its old and new storage at once.
  void reserve(const std::vector<ByteReader>& cols) {
    doc_->ops.reserve(static_cast<std::size_t>(total_ops_));
    doc_->preds.reserve(cols[kPredActorColumn].remaining());
    doc_->texts.reserve(cols[kStrLenColumn].remaining() + cols[kStrColumn].remaining());
    // An object per operation that makes one; a key per new key (a zero byte in the key column).
    std::size_t objects = doc_->objects.size();
    // Iterates a copy of the reader, so counting does not consume the action column; the low two
    // bits of each action byte are the action.
    for (ByteReader actions = cols[kActionColumn]; !actions.at_end();) {
      const auto action = static_cast<Action>(actions.u8() & 3);
      objects += action == Action::MakeMap || action == Action::MakeList;
    }
    std::size_t keys = doc_->keys.size();
    for (ByteReader codes = cols[kKeyColumn]; !codes.at_end();) keys += codes.u8() == 0;
    doc_->objects.reserve(objects);
    doc_->object_index.reserve(objects);
    doc_->keys.reserve(keys, cols[kKeyLenColumn].remaining() + cols[kKeyStrColumn].remaining());
    doc_->key_index.reserve(keys);
  }

  std::expected<void, std::string> read_actors(ByteReader& r) {
    const std::uint64_t count = r.uvarint();
    // Each actor takes sizeof(ActorId) bytes, so a count beyond remaining() / sizeof(ActorId) is
    // rejected before the vector is allocated.
    if (!r.ok() || count > r.remaining() / sizeof(ActorId) || count >= kMaxActors) {
      return fail("the document has an impossible actor count");
    }
    std::vector<ActorId> actors(static_cast<std::size_t>(count));
    for (ActorId& a : actors) {
      auto bytes = r.take(a.size());
      std::copy(bytes.begin(), bytes.end(), a.begin());
    }
    // A sorted copy puts duplicates side by side while the original keeps file order, because file
    // index i must stay actor i for every later reference.
    std::vector<ActorId> sorted = actors;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() ||
        std::binary_search(sorted.begin(), sorted.end(), doc_->actors[doc_->self])) {
      return fail("the document lists an actor twice");
    }
    // actor_count_ bounds every file actor reference read from here on.
    actor_count_ = actors.size();
    doc_->add_actors(actors);
    return {};
  }

  std::expected<void, std::string> read_changes(ByteReader& r) {
    const std::uint64_t count = r.uvarint();
    // Every change takes at least five bytes.
    if (!r.ok() || count > r.remaining() / 5)
      return fail("the document has an impossible change count");
    changes_.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      RawChange c{};
      c.actor = r.uvarint();
      c.seq = r.uvarint();
      c.start_op = r.uvarint();
      c.op_count = r.uvarint();
      const std::uint64_t deps = r.uvarint();
      if (!r.ok()) return fail("the change list is truncated");
      if (c.actor >= actor_count_)
        return fail(fmt::format("change {} names an unknown actor", i + 1));
      // Each operation takes at least its byte in the action column, so the running total can
      // never exceed the body size; comparing against body_.size() - total_ops_ keeps the sum
      // itself from overflowing.
      if (c.op_count == 0 || c.op_count > body_.size() - total_ops_) {
        return fail(fmt::format("change {} has an impossible operation count", i + 1));
      }
      // Counters start at 1, and start_op + op_count must stay at or below kMaxCounter; the check
      // is written as a subtraction so it cannot overflow.
      if (c.start_op == 0 || c.start_op >= kMaxCounter || c.op_count > kMaxCounter - c.start_op) {
        return fail(fmt::format("change {} has impossible operation counters", i + 1));
      }
      // A change can depend only on earlier changes, so change i (0-based) has at most i
      // dependencies, and each distance takes at least one byte.
      if (deps > i || deps > r.remaining()) {
        return fail(fmt::format("change {} has an impossible dependency count", i + 1));
      }
      total_ops_ += c.op_count;
      c.dep_begin = static_cast<std::uint32_t>(deps_.size());
      c.dep_count = static_cast<std::uint32_t>(deps);
      for (std::uint64_t d = 0; d < deps; ++d) {
        const std::uint64_t back = r.uvarint();
        // A distance of 1 names the change just before; for example, change i = 5 with back 2
        // depends on change 3. Zero would be a self-dependency, and more than i would point before
        // the first change.
        if (!r.ok() || back == 0 || back > i) {
          return fail(fmt::format("change {} has a missing dependency", i + 1));
        }
        deps_.push_back(static_cast<std::uint32_t>(i - back));
      }
      changes_.push_back(c);
    }
    return {};
  }

  // A reference relative to the op's own counter: must name an earlier operation.
  static bool relative(std::int64_t delta, std::uint64_t counter, std::uint64_t& out) {
    // Example: counter 10 with delta 3 gives 7. A delta of 10 would give 0 and is rejected, as is
    // any delta of 0 or below, so a reference always points strictly back to a counter of at least
    // 1.
    if (delta <= 0 || static_cast<std::uint64_t>(delta) >= counter) return false;
    out = counter - static_cast<std::uint64_t>(delta);
    return true;
  }

  // Builds one Change and appends its operations to doc_->ops, reading each op's fields from the
  // columns in the order encode_body writes them. Most reads are not checked one by one: a
  // truncated column shows up in the check after the loop, before integrate_change sees the
  // change.
  std::expected<void, std::string> read_change(std::size_t index, std::vector<ByteReader>& cols) {
    const RawChange& raw = changes_[index];
    const auto bad = [&](const char* what) {
      return fail(fmt::format("change {}: {}", index + 1, what));
    };
    Change c;
    // File actor indexes are shifted up by one in the document, here and in actor_ref for every
    // reference.
    c.actor = static_cast<std::uint32_t>(raw.actor + 1);
    c.seq = raw.seq;
    c.start_op = raw.start_op;
    c.op_begin = static_cast<std::uint32_t>(doc_->ops.size());
    c.op_count = static_cast<std::uint32_t>(raw.op_count);
    c.dep_begin = static_cast<std::uint32_t>(doc_->change_deps.size());
    c.dep_count = raw.dep_count;
    doc_->change_deps.append(deps_.begin() + raw.dep_begin,
                             deps_.begin() + raw.dep_begin + raw.dep_count);
    const auto actor_ref = [&](std::uint64_t a, std::uint32_t& out) {
      if (a >= actor_count_) return false;
      out = static_cast<std::uint32_t>(a + 1);
      return true;
    };
    // An operation id named by an actor reference and a counter relative to `counter`.
    const auto id_ref = [&](std::uint64_t a, std::int64_t delta, std::uint64_t counter, OpId& out) {
      std::uint32_t actor = 0;
      std::uint64_t named = 0;
      if (!actor_ref(a, actor) || !relative(delta, counter, named)) return false;
      out = OpId{named, actor};
      return true;
    };
    // The k-th op's counter is start_op + k, and every relative reference in this op is decoded
    // against it.
    for (std::uint64_t k = 0; k < raw.op_count; ++k) {
      const std::uint64_t counter = raw.start_op + k;
      Op op;
      // Bits 0–1 are the action, bit 2 is insert, bit 3 is list, and bits 4–7 are the scalar tag;
      // for example, tag Text (6) puts 0x60 in the high nibble.
      const std::uint8_t flags = cols[kActionColumn].u8();
      op.action = static_cast<Action>(flags & 3);
      op.insert = (flags >> 2) & 1;
      op.on_list = (flags >> 3) & 1;
      const std::uint8_t tag = flags >> 4;
      // Insert is valid only on lists, only Put carries a tag, and the 4-bit field could hold up
      // to 15 while only kScalarTagCount tags exist.
      if ((op.insert && !op.on_list) || (op.action != Action::Put && tag != 0) ||
          tag >= kScalarTagCount) {
        return bad("malformed operation");
      }

      switch (cols[kObjColumn].u8()) {
        case kObjRoot:
          op.obj = OpId{};
          break;
        case kObjSameAsLast:
          if (!has_last_) return bad("object reference without a previous object");
          op.obj = last_;
          break;
        case kObjSameAsEarlier:
          if (!has_earlier_) return bad("object reference without an earlier object");
          op.obj = earlier_;
          break;
        case kObjMadeByLast:
          if (!has_prev_) return bad("object reference without a previous operation");
          op.obj = prev_;
          break;
        case kObjExplicit:
          if (!id_ref(cols[kObjActorColumn].uvarint(), cols[kObjCtrColumn].svarint(), counter,
                      op.obj)) {
            return bad("impossible object reference");
          }
          break;
        default:
          return bad("unknown object reference kind");
      }
      // The last/earlier pair changes only when the object differs from the last one, the same way
      // the writer tracks it, so both sides agree on every code. Example: objects A, A, B, A, none
      // made by the op before, code as explicit, same-as-last, explicit, same-as-earlier.
      if (!has_last_ || !(op.obj == last_)) {
        if (has_last_) {
          earlier_ = last_;
          has_earlier_ = true;
        }
        last_ = op.obj;
        has_last_ = true;
      }
      // prev_ is this op's own id, so the next op can name the object this op created with
      // kObjMadeByLast.
      prev_ = OpId{counter, c.actor};
      has_prev_ = true;

      if (op.on_list) {
        const std::uint64_t a = cols[kElemActorColumn].uvarint();
        // An element actor of 0 means the list head, and then no counter is read; otherwise the
        // value is the file actor plus one.
        if (a != 0) {
          if (!id_ref(a - 1, cols[kElemCtrColumn].svarint(), counter, op.elem)) {
            return bad("impossible list element reference");
          }
        }
      } else {
        const std::uint64_t code = cols[kKeyColumn].uvarint();
        // Each key is written once: code 0 brings a new key's length and bytes, and later uses
        // give 1 + the key's order of first appearance. Example: keys "a", "b", "a" give codes 0,
        // 0, 1.
        if (code == 0) {
          const std::uint64_t len = cols[kKeyLenColumn].uvarint();
          auto bytes = cols[kKeyStrColumn].take(len);
          // Checked before interning, so a truncated key never reaches intern_key.
          if (!cols[kKeyStrColumn].ok()) return bad("truncated key");
          op.key = doc_->intern_key(
              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
          file_keys_.push_back(op.key);
        } else if (code - 1 < file_keys_.size()) {
          op.key = file_keys_[static_cast<std::size_t>(code - 1)];
        } else {
          return bad("unknown key reference");
        }
      }

      // A text goes to the text store and value_bits keeps its index; a double keeps its raw bits;
      // integer-like tags keep their 64 bits; Null, False and True read no payload.
      if (op.action == Action::Put) {
        const auto t = static_cast<ScalarTag>(tag);
        op.value_tag = t;
        if (t == ScalarTag::Text) {
          const std::uint64_t len = cols[kStrLenColumn].uvarint();
          auto bytes = cols[kStrColumn].take(len);
          op.value_bits = doc_->texts.add(
              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } else if (t == ScalarTag::F64) {
          op.value_bits = std::bit_cast<std::uint64_t>(cols[kF64Column].f64());
        } else if (tag_has_bits(t)) {
          op.value_bits = static_cast<std::uint64_t>(cols[kIntColumn].svarint());
        }
      }

      const std::uint64_t pred_count = cols[kPredCountColumn].uvarint();
      // Each predecessor takes at least one byte of the predecessor actor column, which bounds the
      // count before any predecessor is read.
      if (pred_count > cols[kPredActorColumn].remaining())
        return bad("impossible predecessor count");
      op.pred_begin = static_cast<std::uint32_t>(doc_->preds.size());
      for (std::uint64_t p = 0; p < pred_count; ++p) {
        OpId pred;
        if (!id_ref(cols[kPredActorColumn].uvarint(), cols[kPredCtrColumn].svarint(), counter,
                    pred)) {
          return bad("impossible predecessor");
        }
        doc_->preds.push_back(pred);
      }
      doc_->ops.push_back(std::move(op));
    }
    // Catches all of this change's unchecked reads at once, before integrate_change, so a short
    // column never reaches the document's merge checks.
    for (int k = 0; k < kColumnCount; ++k) {
      if (!cols[k].ok()) return fail(fmt::format("the {} column is truncated", kColumnNames[k]));
    }
    // integrate_change sees the change only after all its ops and predecessors have been appended
    // at op_begin and pred_begin.
    if (auto ok = doc_->integrate_change(c); !ok) return std::unexpected(ok.error());
    return {};
  }

  std::span<const std::uint8_t> body_;
  std::unique_ptr<DocState> doc_;
  std::size_t actor_count_ = 0;
  std::vector<RawChange> changes_;
  std::vector<std::uint32_t> deps_;
  std::uint64_t total_ops_ = 0;
  // Document key ids in order of first appearance in the key column; a nonzero key code minus one
  // indexes this list.
  std::vector<std::uint32_t> file_keys_;
  // last_ is the most recent distinct object, earlier_ is the object last_ replaced, and prev_ is
  // the previous op's id; each is valid only once its has_ flag is set.
  OpId last_, earlier_, prev_;
  bool has_last_ = false, has_earlier_ = false, has_prev_ = false;
};

// Deleter, so the zstd stream is freed on every return path.
struct DStreamFree {
  void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};

// Decompresses in steps, so the body grows only as far as the frame really fills it and the
// decompression stops as soon as it would pass the claimed length.
std::expected<std::vector<std::uint8_t>, std::string> decompress_body(
    std::span<const std::uint8_t> frame, std::size_t length) {
  const std::unique_ptr<ZSTD_DStream, DStreamFree> stream(ZSTD_createDStream());
  if (!stream) return std::unexpected(std::string("not enough memory to decompress the document"));
  // The window never needs to be larger than the body (it cannot exceed the claimed length).
  int window_log = 10;
  while (window_log < 31 && (std::size_t{1} << window_log) < length) ++window_log;
  // The window limit passed to zstd is never below 2^27, however small the body.
  ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, std::max(window_log, 27));
  constexpr std::size_t kStep = std::size_t{1} << 20;
  std::vector<std::uint8_t> body;
  // Reserved once, so that growing leaves no trail of freed storage behind in the decoding
  // thread's heap; only the part the frame fills is ever touched.
  body.reserve(length + 1);
  ZSTD_inBuffer in{frame.data(), frame.size(), 0};
  std::size_t done = 0;
  while (true) {
    // One byte past the claim is room to notice a frame that holds more than it says.
    const std::size_t room = std::min(length + 1, done + kStep);
    body.resize(room);
    ZSTD_outBuffer out{body.data(), room, done};
    // The input and output positions before the call let a call that moves neither be told apart
    // from progress.
    const std::size_t consumed = in.pos;
    const std::size_t before = done;
    const std::size_t left = ZSTD_decompressStream(stream.get(), &out, &in);
    if (ZSTD_isError(left)) {
      return std::unexpected(fmt::format("the document body is not valid compressed data ({})",
                                         ZSTD_getErrorName(left)));
    }
    done = out.pos;
    if (done > length) break;
    // left == 0 means the frame is complete; input bytes after it are rejected rather than
    // ignored.
    if (left == 0) {
      if (in.pos != in.size) {
        return std::unexpected(std::string("the document body is not valid compressed data"));
      }
      break;
    }
    // Room to spare but nothing more to read, or no progress at all: the frame ends early.
    if ((out.pos < out.size && in.pos == in.size) || (in.pos == consumed && done == before)) {
      return std::unexpected(
          std::string("the document body is not valid compressed data (it ends early)"));
    }
  }
  if (done != length) {
    return std::unexpected(std::string("the document body does not have its declared size"));
  }
  body.resize(done);
  return body;
}

}  // namespace

// Checks the size limit, the magic, the header length, the version, the checksum, the claimed
// length and the frame's own content size, in that order, before decompressing, then hands the
// body to BodyDecoder.
Result decode_document(std::span<const std::uint8_t> bytes, std::size_t max_bytes) {
  if (!form_within_limit(bytes.size(), max_bytes)) {
    return std::unexpected(fmt::format("the document has {} bytes, more than the limit of {}",
                                       bytes.size(), max_bytes));
  }
  // Comparing only as many bytes as exist lets short input fail cleanly: "ZC" is reported as
  // truncated, while "XY" is not a document.
  const std::size_t magic_len = std::min(bytes.size(), sizeof kMagic);
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(magic_len), kMagic)) {
    return std::unexpected(std::string("not a document: unknown leading bytes"));
  }
  if (bytes.size() < kHeaderSize) return std::unexpected(std::string("the document is truncated"));
  if (bytes[4] != kFormatVersion) {
    return std::unexpected(fmt::format("unsupported document version {}", bytes[4]));
  }
  // The checksum sits at bytes 5 to 12 and covers everything from byte 13 on: the length field and
  // the frame.
  const auto sum = short_checksum(bytes.subspan(13));
  if (!std::equal(sum.begin(), sum.end(), bytes.begin() + 5)) {
    return std::unexpected(std::string("the document checksum does not match its contents"));
  }
  std::uint64_t length = 0;
  // Little-endian: byte 13 is the lowest byte of the length.
  for (int i = 0; i < 4; ++i) length |= std::uint64_t{bytes[13 + i]} << (8 * i);
  const auto frame = bytes.subspan(kHeaderSize);
  // Bounded by the limit alone, never by the compression ratio: a saver under the same limit
  // writes bodies of any ratio (long repeated texts compress to almost nothing).
  if (!body_within_limit(length, max_bytes)) {
    return std::unexpected(
        fmt::format("the document claims an impossible size of {} bytes", length));
  }
  // The frame must state its content size, and that size must agree with the header;
  // decompress_body still enforces the length while it decompresses.
  const unsigned long long content = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (content == ZSTD_CONTENTSIZE_ERROR || content == ZSTD_CONTENTSIZE_UNKNOWN) {
    return std::unexpected(std::string("the document body is not valid compressed data"));
  }
  if (content != length) {
    return std::unexpected(std::string("the document body does not have its declared size"));
  }
  auto body = decompress_body(frame, static_cast<std::size_t>(length));
  if (!body) return std::unexpected(std::move(body.error()));
  return BodyDecoder(*body).run();
}

}  // namespace zarn::crdt::detail
