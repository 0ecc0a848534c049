/*
 * Renders a document as text so that two documents can be compared exactly. dump starts at the
 * root. dump_object writes a list in index order and a map key by key, with every concurrent value
 * that get_all returns. dump_value prints each value and descends into every object reference it
 * meets. Scalars carry quotes or a kind suffix, so values of different kinds print differently.
 * Object references print their type and id text, so the rendering covers identity as well as
 * content.
 */
#pragma once
// Text rendering of everything a document shows (all concurrent values, object ids, order), so
// that two documents can be compared exactly.

#include <string>
#include <variant>

#include <fmt/format.h>

#include "runtime/crdt/document.h"

namespace zarn::crdt::testing {

// Zero but for `n` at `byte`: a test orders its actors by their numbers.
inline ActorId numbered_actor(std::uint8_t n, std::size_t byte) {
  ActorId a{};
  a[byte] = n;
  return a;
}

inline std::string scalar_text(const Value& v) {
  struct Visitor {
    std::string operator()(Null) const { return "null"; }
    std::string operator()(const std::string& s) const { return fmt::format("'{}'", s); }
    std::string operator()(std::int64_t i) const { return fmt::format("{}i", i); }
    std::string operator()(std::uint64_t u) const { return fmt::format("{}u", u); }
    std::string operator()(double d) const { return fmt::format("{}f", d); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(Counter c) const { return fmt::format("{}c", c.value); }
    std::string operator()(Timestamp t) const { return fmt::format("{}t", t.millis); }
    std::string operator()(const ObjRef& r) const {
      return fmt::format("{}#{}", r.type == ObjType::Map ? "map" : "list", r.id.text());
    }
  };
  return std::visit(Visitor{}, v);
}

// Declared ahead because dump_value and dump_object call each other.
inline void dump_object(const Document& doc, const ObjId& id, std::string& out, int depth);

inline void dump_value(const Document& doc, const Value& v, std::string& out, int depth) {
  out += scalar_text(v);
  if (const auto* r = std::get_if<ObjRef>(&v)) dump_object(doc, r->id, out, depth + 1);
}

inline void dump_object(const Document& doc, const ObjId& id, std::string& out, int depth) {
  // Past depth 64 the object's contents are left out, which bounds the recursion.
  if (depth > 64) return;
  if (doc.object_type(id) == ObjType::List) {
    out += "[";
    for (std::size_t i = 0; i < doc.length(id); ++i) {
      dump_value(doc, *doc.get(id, i), out, depth);
      out += ",";
    }
    out += "]";
    return;
  }
  out += "{";
  // Each key prints as key= then each value followed by |, then a closing ;. For example, a key
  // with two concurrent strings prints k='a'|'b'|; so any difference in the number or order of
  // conflicting values shows in the text.
  for (const std::string& key : doc.keys(id)) {
    out += key + "=";
    const auto all = doc.get_all(id, key);
    for (const Value& v : all) {
      dump_value(doc, v, out, depth);
      out += "|";
    }
    out += ";";
  }
  out += "}";
}

inline std::string dump(const Document& doc) {
  std::string out;
  dump_object(doc, ObjId::root(), out, 0);
  return out;
}

}  // namespace zarn::crdt::testing
