/*
 * ASCII-only character tests drive humanize_identifier. It turns snake, kebab, spaced or
 * camel-case identifiers into a sentence-case label: first letter upper-case, the rest lower-case,
 * with words separated by single spaces. The two ActionContext builders each set one field and
 * return the context for chaining.
 */
#include "runtime/actions/context.h"

namespace zarn::actions {
namespace {

// Only ASCII letters count, so the bytes of multibyte UTF-8 characters pass through to_lower and
// to_upper unchanged.
bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_separator(char c) {
  return c == '_' || c == '-' || c == ' ';
}
char to_lower(char c) {
  return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
char to_upper(char c) {
  return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

ActionContext& ActionContext::with_source_application(std::string id, std::string display_name) {
  source = SourceApplication{std::move(id), std::move(display_name)};
  return *this;
}

ActionContext& ActionContext::with_target(ActionTarget target_value) {
  target = std::move(target_value);
  return *this;
}

std::string humanize_identifier(std::string_view identifier) {
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < identifier.size(); ++i) {
    const char c = identifier[i];
    if (is_separator(c)) {
      // Separators are dropped, and a run of them yields at most one space. Leading separators
      // yield none because out is still empty, and trailing ones set a space that is never
      // written. For example, "__a--b" gives "A b".
      pending_space = !out.empty();
      continue;
    }
    // A capital starts a word after a lower-case letter or digit, and ends an acronym
    // when a lower-case letter follows it ("HTTPServer" -> "Http server").
    if (is_upper(c) && i > 0) {
      const char prev = identifier[i - 1];
      const bool next_lower = i + 1 < identifier.size() && is_lower(identifier[i + 1]);
      // A capital after a digit also starts a word: "v2Beta" gives "V2 beta". Consecutive capitals
      // stay together until a lower-case letter follows.
      if (is_lower(prev) || is_digit(prev) || (is_upper(prev) && next_lower)) {
        pending_space = !out.empty();
      }
    }
    if (pending_space) out += ' ';
    pending_space = false;
    // Only the first written character is upper-cased, and every later one is lower-cased.
    out += out.empty() ? to_upper(c) : to_lower(c);
  }
  return out;
}

}  // namespace zarn::actions
