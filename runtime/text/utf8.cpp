/*
 * Decodes UTF-8 one scalar value at a time and builds validation, repair, counting and offset
 * conversion on that decoder. Every walk advances by char_length_at or decode_or_replacement,
 * which give a malformed byte a length of one, so loops always progress and the character counts
 * of char_count, byte_offset and char_index agree. The boundary helpers first floor an offset back
 * to the start of the character holding it, so next_boundary and prev_boundary accept offsets that
 * fall mid-character.
 */
#include "runtime/text/utf8.h"

namespace zarn::utf8 {
namespace {

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Length of the character at `pos`, treating a malformed byte as a character of its own.
std::size_t char_length_at(std::string_view text, std::size_t pos) {
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
  const auto decoded = decode(text, pos);
  return decoded ? decoded->length : 1;
}

}  // namespace

std::optional<DecodedChar> decode(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return DecodedChar{lead, 1};
  std::size_t length;
  char32_t code;
  char32_t min;
  // The lead byte picks the sequence length and the smallest value that length may encode;
  // continuation bytes (10xxxxxx) and bytes from 0xF8 up match no branch and are rejected.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  // The sequence is truncated when fewer bytes remain than the lead promises; pos < size here, so
  // the subtraction cannot wrap.
  if (text.size() - pos < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if (!is_continuation(next)) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    code = (code << 6) | (next & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values past
  // U+10FFFF and surrogates.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return DecodedChar{code, length};
}

DecodedChar decode_or_replacement(std::string_view text, std::size_t pos) {
  return decode(text, pos).value_or(DecodedChar{kReplacement, 1});
}

bool is_valid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const auto decoded = decode(text, pos);
    if (!decoded) return false;
    pos += decoded->length;
  }
  return true;
}

void append(std::string& out, char32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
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

std::string sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const auto c = decode(text, pos)) {
      // Valid sequences are copied byte for byte; each bad byte becomes three bytes of U+FFFD, so
      // the output can outgrow the reservation.
      out.append(text.substr(pos, c->length));
      pos += c->length;
    } else {
      append(out, kReplacement);
      // Advancing one byte resynchronises: in a truncated E2 82 followed by 'a', both bytes become
      // U+FFFD and 'a' decodes normally.
      ++pos;
    }
  }
  return out;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += char_length_at(text, pos)) ++count;
  return count;
}

std::size_t byte_offset(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (; index > 0 && pos < text.size(); --index) pos += char_length_at(text, pos);
  return pos;
}

std::size_t char_index(std::string_view text, std::size_t offset) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t next = pos + char_length_at(text, pos);
    // Stops at the character that reaches past `offset`: in "aé" (61 C3 A9), offset 2 counts only
    // 'a' and yields 1, while offset 3 yields 2.
    if (next > offset) break;
    pos = next;
    ++count;
  }
  return count;
}

std::string_view substr(std::string_view text, std::size_t start, std::size_t count) {
  const std::size_t begin = byte_offset(text, start);
  // The count is measured on the bytes from `begin` on, so both ends clamp to the text.
  const std::size_t length = byte_offset(text.substr(begin), count);
  return text.substr(begin, length);
}

bool is_boundary(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset >= text.size()) return offset <= text.size();
  return !is_continuation(static_cast<unsigned char>(text[offset]));
}

std::size_t floor_boundary(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  // At most three continuation bytes precede a lead byte in valid text; stray
  // continuation bytes are stepped over one at a time like malformed characters.
  for (std::size_t back = 0; back < 4 && offset >= back; ++back) {
    const std::size_t start = offset - back;
    if (!is_continuation(static_cast<unsigned char>(text[start]))) {
      // A lead byte whose character covers `offset` is the floor: in C3 A9, offset 1 floors to 0.
      // If that character ends at or before `offset`, the byte at `offset` is a stray continuation
      // byte and is its own boundary.
      return start + decode_or_replacement(text, start).length > offset ? start : offset;
    }
    if (start == 0) break;
  }
  // Four continuation bytes in a row: `offset` stands as a character of its own.
  return offset;
}

std::size_t next_boundary(std::string_view text, std::size_t offset) {
  offset = floor_boundary(text, offset);
  if (offset >= text.size()) return text.size();
  return offset + decode_or_replacement(text, offset).length;
}

std::size_t prev_boundary(std::string_view text, std::size_t offset) {
  offset = floor_boundary(text, offset);
  if (offset == 0) return 0;
  // Flooring the byte before the current character's start lands on the previous character's
  // start: in "aé", offset 3 goes to 1.
  return floor_boundary(text, offset - 1);
}

}  // namespace zarn::utf8
