/*
 * Normalises text for search and splits it into index terms. Separator runs collapse to single
 * spaces between lowercased letters and digits. Pure ASCII takes a fast path; other text is
 * decoded, folded by ICU as UTF-16 and re-encoded as UTF-8. index_tokens splits the result on
 * spaces, and index_grams slides a three-character window over each token.
 */
#include "runtime/ui/search_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <unordered_set>

#include "runtime/text/utf8.h"

namespace zarn::ui::search {

namespace {

// Full case folding (so "STRASSE" and "Straße" meet), done on UTF-16 as ICU's C API wants.
std::u16string fold_case(std::string_view text) {
  std::u16string utf16;
  utf16.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::DecodedChar c = utf8::decode_or_replacement(text, i);
    const auto cp = static_cast<UChar32>(c.code);
    i += c.length;
    // Code points above the Basic Multilingual Plane need a surrogate pair in UTF-16.
    if (cp > 0xFFFF) {
      utf16.push_back(static_cast<char16_t>(U16_LEAD(cp)));
      utf16.push_back(static_cast<char16_t>(U16_TRAIL(cp)));
    } else {
      utf16.push_back(static_cast<char16_t>(cp));
    }
  }
  // An empty text has nothing to fold, so ICU is not called.
  if (utf16.empty()) return utf16;
  UErrorCode status = U_ZERO_ERROR;
  // This call has no buffer and only measures the folded length, reporting U_BUFFER_OVERFLOW_ERROR
  // when there is one; any other failure returns the text unfolded.
  int32_t needed = u_strFoldCase(nullptr, 0, reinterpret_cast<const UChar*>(utf16.data()),
                                 static_cast<int32_t>(utf16.size()), U_FOLD_CASE_DEFAULT, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return utf16;
  std::u16string folded(static_cast<std::size_t>(needed), u'\0');
  status = U_ZERO_ERROR;
  u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), needed,
                reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                U_FOLD_CASE_DEFAULT, &status);
  return U_SUCCESS(status) ? folded : utf16;
}

}  // namespace

std::string normalize_search_text(std::string_view text) {
  std::string out;
  normalize_search_text(text, out);
  return out;
}

void normalize_search_text(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  bool pending_space = false;
  // ASCII, which most cell texts are, folds and classifies as ICU would without a round trip
  // through UTF-16.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    for (const char c : text) {
      const bool digit = c >= '0' && c <= '9';
      const bool upper = c >= 'A' && c <= 'Z';
      const bool lower = c >= 'a' && c <= 'z';
      if (!digit && !upper && !lower) {
        // A separator only schedules a space, and only after some output, so leading and trailing
        // separators vanish and runs collapse: "  Sheet1!B12 " gives "sheet1 b12".
        pending_space = !out.empty();
        continue;
      }
      if (pending_space) out.push_back(' ');
      pending_space = false;
      out.push_back(upper ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return;
  }
  std::u16string folded = fold_case(text);
  for (int32_t i = 0, n = static_cast<int32_t>(folded.size()); i < n;) {
    UChar32 cp;
    U16_NEXT(folded.data(), i, n, cp);
    // Same rule as the ASCII path, with ICU deciding what counts as a letter or digit.
    if (!u_isalnum(cp)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    utf8::append(out, static_cast<char32_t>(cp));
  }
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
    // Runs while a third character exists: for "abcd", boundaries 0,1,2,3 give "abc", then 1,2,3,4
    // give "bcd", then c reaches 4 and the loop stops.
    while (c < token.size()) {
      std::string gram = token.substr(a, d - a);
      // seen spans all tokens, so a gram repeated in a later token is kept once, at its first
      // place.
      if (seen.insert(gram).second) grams.push_back(std::move(gram));
      a = b, b = c, c = d;
      d = utf8::next_boundary(token, d);
    }
  }
  return grams;
}

}  // namespace zarn::ui::search
