/*
 * Turns an ActionError's variant into text in two ways. display_text is for people: a refusal is
 * its bare message, and every other kind gets a short prefix. debug_text names the variant and
 * quotes its fields. Both dispatch through std::visit over an Overload with one lambda per
 * alternative, so a variant without a lambda fails to compile.
 */
#include "runtime/actions/action_error.h"

#include <fmt/format.h>

namespace zarn::actions {
namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// Debug form of a text: quoted, with quotes and backslashes escaped.
std::string quoted_text(const std::string& text) {
  // Only double quotes and backslashes are escaped, and every other byte passes through unchanged.
  // For example, a"b becomes "a\"b".
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

const std::string& ActionError::refusal() const {
  // The function-local static gives non-refusal kinds a reference that outlives the call.
  static const std::string none;
  if (const auto* refused = std::get_if<Refused>(&value_)) return refused->message;
  return none;
}

std::string ActionError::display_text() const {
  return std::visit(
      Overload{
          [](const Document& e) { return fmt::format("document error: {}", e.message); },
          [](const UnknownType& e) { return fmt::format("unknown action type {}", e.type_id); },
          [](const Decode& e) {
            return fmt::format("could not decode {}: {}", e.type_id, e.source);
          },
          [](const Encode& e) { return fmt::format("could not encode action: {}", e.message); },
          [](const Refused& e) { return e.message; },
      },
      value_);
}

std::string ActionError::debug_text() const {
  return std::visit(
      Overload{
          [](const Document& e) { return fmt::format("Document({})", quoted_text(e.message)); },
          [](const UnknownType& e) { return fmt::format("UnknownType({})", quoted_text(e.type_id)); },
          [](const Decode& e) {
            // The doubled braces are fmt escapes for literal braces, so the result reads like
            // Decode { type_id: "t", source: "s" }.
            return fmt::format("Decode {{ type_id: {}, source: {} }}", quoted_text(e.type_id),
                               quoted_text(e.source));
          },
          [](const Encode& e) { return fmt::format("Encode({})", quoted_text(e.message)); },
          [](const Refused& e) { return fmt::format("Refused({})", quoted_text(e.message)); },
      },
      value_);
}

}  // namespace zarn::actions
