// Loads untrusted bytes as a document. The first byte picks the layer under test: 0 loads the
// bytes as they are; 1 takes them as a body and frames it (compression, checksum) first, so the
// fuzzer reaches the body decoder; 2 fixes the checksum only, so it reaches decompression.
// Whatever loads must save, load again to the same heads, read, and merge.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  std::vector<std::uint8_t> bytes;
  switch (data[0] % 3) {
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
