/*
 * Picks the text shown for a path in messages. Trailing slashes and "." steps are dropped first;
 * the last component is used when it is valid UTF-8, and otherwise the whole path is sanitized.
 */
#include "model/path_display.h"

#include <string_view>

#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace {

// "a/b/", "a/b/." and "a/b" all end in "b"; "a/.." and "/" end in nothing nameable.
std::string_view last_component(std::string_view text) {
  while (true) {
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    const auto slash = text.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? text : text.substr(slash + 1);
    // A trailing "." is dropped and the loop runs again: "a/b/." becomes "a/b/" and then yields
    // "b", while "/." stops at "/".
    if (last == "." && slash != std::string_view::npos) {
      text = text.substr(0, slash + 1);
      if (text == "/") return {};
      continue;
    }
    if (last == "." || last == ".." || last == "/") return {};
    return last;
  }
}

}  // namespace

std::string path_file_name_display(const std::filesystem::path& path) {
  const std::string& whole = path.native();
  const std::string_view last = last_component(whole);
  if (!last.empty() && utf8::is_valid(last)) return std::string(last);
  return utf8::sanitize(whole);
}

}  // namespace quillo
