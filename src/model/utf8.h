#pragma once
// UTF-8 helpers: validation, decoding and conversions between character and byte offsets.
// Positions that users see (formula positions, text lengths) count Unicode scalar values.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// One decoded scalar value and the number of bytes it took.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;
};

bool is_valid_utf8(std::string_view text);

// Decodes the character starting at byte `pos`; nothing for malformed or truncated input.
std::optional<Utf8Char> utf8_decode(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of `code`; surrogates and values past U+10FFFF append U+FFFD.
void utf8_append(std::string& out, char32_t code);

// `text` with every malformed byte replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

// Number of characters in valid UTF-8 text (each malformed byte counts as one).
std::size_t utf8_char_count(std::string_view text);

// Byte offset of character number `chars`, clamped to the text's end.
std::size_t utf8_byte_offset(std::string_view text, std::size_t chars);

// Character index of the character that contains byte `byte` (clamped to the end).
std::size_t utf8_char_offset(std::string_view text, std::size_t byte);

// The characters [start, start + count) of `text`, clamped to its end.
std::string_view utf8_substr(std::string_view text, std::size_t start, std::size_t count);

}  // namespace quillo
