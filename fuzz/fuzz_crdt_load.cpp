// Loads untrusted bytes as a document. The first byte picks the layer under test: 0 loads the
// bytes as they are; 1 takes them as a body and frames it (compression, checksum) first, so the
// fuzzer reaches the body decoder; 2 fixes the checksum only, so it reaches decompression.
// Whatever loads must save, load again to the same heads, read, and merge.
// 3 writes a document from the bytes instead (long repeated texts, repeated values, lists,
// a merged second author) and saves it under a limit the bytes choose: what the saver writes
// must load back under that limit to the same heads and contents, and what it refuses the
// loader must refuse too.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "runtime/crdt/document.h"
#include "runtime/crdt/save_form.h"

namespace {

using namespace zarn::crdt;

void check(bool ok, const char* expectation) {
  if (!ok) {
    std::fputs("expected ", stderr);
    std::fputs(expectation, stderr);
    std::fputs("\n", stderr);
    std::abort();
  }
}

void walk(const Document& doc, const ObjId& id, int depth, std::size_t& budget) {
  if (depth > 32 || budget == 0) return;
  --budget;
  const auto visit = [&](const std::optional<Value>& v) {
    check(v.has_value(), "every listed key and index to hold a value");
    if (const auto* r = std::get_if<ObjRef>(&*v)) walk(doc, r->id, depth + 1, budget);
  };
  if (doc.object_type(id) == ObjType::List) {
    const std::size_t n = doc.length(id);
    for (std::size_t i = 0; i < n && budget > 0; ++i) visit(doc.get(id, i));
  } else {
    for (const auto& key : doc.keys(id)) {
      if (budget == 0) break;
      visit(doc.get(id, key));
    }
  }
}

// Reads the script of mode 3 byte by byte; zeros once it runs out.
class Script {
 public:
  explicit Script(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool done() const { return at_ >= bytes_.size(); }
  std::uint8_t next() { return done() ? 0 : bytes_[at_++]; }
  std::size_t next16() { return std::size_t{next()} << 8 | next(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

std::string dump(const Document& doc) {
  std::string out;
  std::vector<ObjId> objects{ObjId::root()};
  for (std::size_t i = 0; i < objects.size() && i < 10'000; ++i) {
    const auto visit = [&](const Value& v) {
      if (const auto* r = std::get_if<ObjRef>(&v)) {
        objects.push_back(r->id);
        out += "obj;";
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        out += *s + ";";
      } else {
        out += std::to_string(v.index()) + ";";
      }
    };
    if (doc.object_type(objects[i]) == ObjType::List) {
      for (std::size_t k = 0; k < doc.length(objects[i]); ++k) visit(*doc.get(objects[i], k));
    } else {
      for (const auto& key : doc.keys(objects[i])) {
        out += key + "=";
        for (const Value& v : doc.get_all(objects[i], key)) visit(v);
      }
    }
    out += "|";
  }
  return out;
}

void round_trip(std::span<const std::uint8_t> bytes) {
  Script script(bytes);
  // Limits from a few hundred bytes up, so that refusals are reached as often as saves.
  const std::size_t limit = 64 + script.next16() * 64;
  Document doc;
  Document other;
  bool forked = false;
  std::vector<ObjId> maps{ObjId::root()};
  std::vector<ObjId> lists;
  for (int step = 0; !script.done() && step < 4'000; ++step) {
    const bool on_other = script.next() % 2 == 1;
    Document& target = forked && on_other ? other : doc;
    const std::uint8_t op = script.next();
    const ObjId map = maps[script.next() % maps.size()];
    const std::string key(1, static_cast<char>('a' + script.next() % 8));
    switch (op % 8) {
      case 0:  // a long run of one character, as a pasted column of equal lines
        (void)target.put(map, key, std::string(script.next16() % 40'000, 'x'));
        break;
      case 1:  // the same long formula again and again
        (void)target.put(map, key, std::string("=IF(A1>0,") + std::string(2'000, '1') + ",0)");
        break;
      case 2:
        (void)target.put(map, key, static_cast<std::int64_t>(script.next16()));
        break;
      case 3:
        if (auto made = target.put_object(map, key, ObjType::Map)) maps.push_back(*made);
        break;
      case 4:
        if (auto made = target.put_object(map, key, ObjType::List)) lists.push_back(*made);
        break;
      case 5:
        if (!lists.empty()) {
          const ObjId list = lists[script.next() % lists.size()];
          (void)target.insert(list, script.next() % (target.length(list) + 1),
                              std::string(script.next(), 'y'));
        }
        break;
      case 6:
        (void)target.delete_key(map, key);
        break;
      default:
        target.commit();
        if (!forked) {
          other = doc.fork();
          forked = true;
        } else {
          check(doc.merge(other).has_value(), "a fork to merge back");
        }
    }
  }
  if (forked) check(doc.merge(other).has_value(), "a fork to merge back");
  doc.commit();
  const auto heads = doc.heads();
  const std::vector<std::uint8_t> whole = doc.save();
  auto saved = doc.save(limit);
  auto loaded = Document::load(whole, limit);
  check(saved.has_value() == loaded.has_value(),
        "the saver to refuse exactly what the loader refuses");
  if (!saved) return;
  check(*saved == whole, "a save under a limit to write the same bytes");
  check(loaded->heads() == heads, "the same heads after save and load");
  check(dump(*loaded) == dump(doc), "the same contents after save and load");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] % 4 == 3) {
    round_trip(rest);
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  switch (data[0] % 4) {
    case 0:
      bytes.assign(rest.begin(), rest.end());
      break;
    case 1:
      bytes = zarn::crdt::detail::seal_body(rest);
      break;
    default:
      bytes.assign(rest.begin(), rest.end());
      if (bytes.size() >= zarn::crdt::detail::kHeaderSize) {
        const auto sum = zarn::crdt::detail::short_checksum(std::span(bytes).subspan(13));
        std::copy(sum.begin(), sum.end(), bytes.begin() + 5);
      }
  }
  auto loaded = Document::load(bytes);
  if (!loaded) {
    check(!loaded.error().message.empty(), "a readable error text");
    return 0;
  }
  std::size_t budget = 10'000;
  walk(*loaded, ObjId::root(), 0, budget);
  const auto heads = loaded->heads();
  auto again = Document::load(loaded->save());
  check(again.has_value(), "a saved document to load");
  check(again->heads() == heads, "the same heads after save and load");
  Document other;
  check(other.merge(*loaded).has_value(), "a loaded document to merge into an empty one");
  check(other.heads() == heads, "a merge into an empty document to take the same heads");
  return 0;
}
