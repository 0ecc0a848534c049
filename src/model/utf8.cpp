/*
 * Decodes UTF-8 one scalar value at a time with utf8_decode, which refuses overlong forms,
 * surrogates and values past U+10FFFF, and the other functions walk text through it. The counting
 * and offset functions step with char_length_at, so a malformed byte advances one byte and counts
 * as one character, which keeps character counts and byte offsets consistent with each other.
 */
#include "model/utf8.h"

namespace quillo {

std::optional<Utf8Char> utf8_decode(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return Utf8Char{lead, 1};
  std::size_t length;
  char32_t code;
  char32_t min;
  // The lead byte's high bits give the sequence length, its low bits start the code, and min is
  // the least value that length may encode.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is malformed, never read past the end.
  if (text.size() - pos < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    // Each continuation byte must be 10xxxxxx and adds six bits.
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // Example: C0 80 decodes to 0, below min 0x80, so the overlong form is refused.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return Utf8Char{code, length};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const auto decoded = utf8_decode(text, pos);
    if (!decoded) return false;
    pos += decoded->length;
  }
  return true;
}

void utf8_append(std::string& out, char32_t code) {
  // Invalid values become U+FFFD before encoding.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    // Example: U+00E9 gives C3 A9.
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const auto c = utf8_decode(text, pos)) {
      out.append(text.substr(pos, c->length));
      pos += c->length;
    } else {
      utf8_append(out, 0xFFFD);
      // Only one byte is skipped, so the valid text after a bad byte is kept.
      ++pos;
    }
  }
  return out;
}

namespace {

// Length of the character at `pos`, treating a malformed byte as a character of its own.
std::size_t char_length_at(std::string_view text, std::size_t pos) {
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
  const auto decoded = utf8_decode(text, pos);
  return decoded ? decoded->length : 1;
}

}  // namespace

std::size_t utf8_char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += char_length_at(text, pos)) ++count;
  return count;
}

std::size_t utf8_byte_offset(std::string_view text, std::size_t chars) {
  std::size_t pos = 0;
  for (; chars > 0 && pos < text.size(); --chars) pos += char_length_at(text, pos);
  return pos;
}

std::size_t utf8_char_offset(std::string_view text, std::size_t byte) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t next = pos + char_length_at(text, pos);
    // The loop stops at the character that runs past `byte`. Example: in "aé", byte 2 is inside é,
    // and the result is 1.
    if (next > byte) break;
    pos = next;
    ++count;
  }
  return count;
}

std::string_view utf8_substr(std::string_view text, std::size_t start, std::size_t count) {
  const std::size_t begin = utf8_byte_offset(text, start);
  // The count is taken from `begin`, so the result is a byte length within the rest of the text.
  const std::size_t length = utf8_byte_offset(text.substr(begin), count);
  return text.substr(begin, length);
}

}  // namespace quillo
