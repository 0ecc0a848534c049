#pragma once
// Quoted text inside formula text: a string literal in double quotes, or, in a file's formula, a
// sheet name in apostrophes or a reference in brackets. Every scanner of formula text passes
// over it with these, so that none of them reads a reference, a separator or a name inside a
// quote. Inline: the tokenizer calls it in its loop.

#include <cstddef>
#include <string_view>

namespace quillo {

// From just after an opening quote: the position of the closing `quote`, or text.size() when
// there is none. Nothing escapes a quote: a doubled quote as files write it ("a""b") closes the
// text and opens the next one, so a scan that goes on after the closing quote passes over the
// whole of it.
inline std::size_t scan_to_closing_quote(std::string_view text, std::size_t pos, char quote = '"') {
  const std::size_t close = text.find(quote, pos);
  return close == std::string_view::npos ? text.size() : close;
}

// Just after the quoted text that opens at `open` with the quote or "[" there: after its closing
// quote or "]", or text.size() when it has none.
inline std::size_t skip_quoted_text(std::string_view text, std::size_t open) {
  const char quote = text[open] == '[' ? ']' : text[open];
  const std::size_t close = scan_to_closing_quote(text, open + 1, quote);
  return close == text.size() ? close : close + 1;
}

}  // namespace quillo
