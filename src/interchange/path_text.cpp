/*
 * Gives a path as UTF-8 text for display. It uses the file name when that is non-empty valid
 * UTF-8, and otherwise the whole native path with each undecodable byte replaced by U+FFFD.
 */
#include "interchange/path_text.h"

#include "model/utf8.h"

namespace quillo {

namespace {

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (auto c = utf8_decode(bytes, pos)) {
      out.append(bytes.substr(pos, c->length));
      pos += c->length;
    } else {
      utf8_append(out, U'\uFFFD');
      ++pos;
    }
  }
  return out;
}

}  // namespace

std::string interchange_path_display(const std::filesystem::path& path) {
  std::string name = path.filename().native();
  // A path ending in a separator has an empty file name and falls back to the whole path.
  if (!name.empty() && is_valid_utf8(name)) return name;
  return lossy_utf8(path.native());
}

}  // namespace quillo
