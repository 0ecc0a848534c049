#include "runtime/ui/search_text.h"

#include <unicode/uchar.h>

#include <unordered_set>

#include "runtime/ui/utf8.h"

namespace zarn::ui::search {

std::string normalize_search_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len;
    char32_t cp = utf8::decode(text, i, len);
    i += len;
    if (!u_isalnum(static_cast<UChar32>(cp))) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    utf8::append(out, static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp),
                                                       U_FOLD_CASE_DEFAULT)));
  }
  return out;
}

std::vector<std::string> index_tokens(std::string_view normalized) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (start < normalized.size()) {
    std::size_t end = normalized.find(' ', start);
    if (end == std::string_view::npos) end = normalized.size();
    if (end > start) tokens.emplace_back(normalized.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

std::vector<std::string> index_grams(const std::vector<std::string>& tokens) {
  std::vector<std::string> grams;
  std::unordered_set<std::string> seen;
  for (const auto& token : tokens) {
    // Boundaries of the first three characters, slid along the token.
    std::size_t a = 0;
    std::size_t b = utf8::next_boundary(token, a);
    std::size_t c = utf8::next_boundary(token, b);
    std::size_t d = utf8::next_boundary(token, c);
    while (c < token.size()) {
      std::string gram = token.substr(a, d - a);
      if (seen.insert(gram).second) grams.push_back(std::move(gram));
      a = b, b = c, c = d;
      d = utf8::next_boundary(token, d);
    }
  }
  return grams;
}

}  // namespace zarn::ui::search
