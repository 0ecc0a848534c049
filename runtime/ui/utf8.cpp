/*
 * Decodes one UTF-8 sequence at a time, rejecting bad lead bytes, missing continuations, overlong
 * forms, surrogates and values past U+10FFFF. Every other function steps through text with decode,
 * so a malformed byte always counts as a one-byte character. Because of that, boundaries,
 * character counts, byte offsets and sanitize all split text the same way. append encodes a code
 * point and substitutes U+FFFD for values that cannot be encoded.
 */
#include "runtime/ui/utf8.h"

namespace zarn::ui::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

char32_t decode(std::string_view text, std::size_t offset, std::size_t& length) {
  // Length is set before any early return, so callers always advance at least one byte, even on
  // failure.
  length = 1;
  if (offset >= text.size()) return kReplacement;
  auto b0 = static_cast<unsigned char>(text[offset]);
  if (b0 < 0x80) return b0;
  std::size_t need;
  char32_t cp;
  char32_t min;
  // The lead byte sets how many continuation bytes follow, its payload bits and the smallest code
  // point that length may carry; C3 A9 gives need 1, cp 3, then (3 << 6) | 0x29 = 0xE9 with length
  // 2.
  if ((b0 & 0xE0) == 0xC0) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    // A continuation byte or F8..FF cannot start a sequence.
    return kReplacement;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    // A sequence cut off by the end of the text fails here.
    if (offset + i >= text.size()) return kReplacement;
    auto b = static_cast<unsigned char>(text[offset + i]);
    if (!is_continuation(b)) return kReplacement;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms fail the minimum: C0 80 decodes to 0, below 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  length = need + 1;
  return cp;
}

void append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len;
    char32_t cp = decode(text, i, len);
    // A U+FFFD result of length 1 marks a malformed byte, since a real encoded U+FFFD is three
    // bytes long. Each such byte becomes its own three-byte U+FFFD, so the output can be longer
    // than the input.
    if (cp == kReplacement && len == 1) {
      append(out, cp);
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

bool is_boundary(std::string_view text, std::size_t offset) {
  // Offsets 0 and size are boundaries; anything past the end is not.
  if (offset == 0 || offset >= text.size()) return offset <= text.size();
  return !is_continuation(static_cast<unsigned char>(text[offset]));
}

std::size_t floor_boundary(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  // At most three continuation bytes precede a lead byte in valid text; stray
  // continuation bytes are stepped over one at a time like malformed characters.
  for (std::size_t back = 0; back < 4 && offset >= back; ++back) {
    std::size_t start = offset - back;
    if (!is_continuation(static_cast<unsigned char>(text[start]))) {
      std::size_t len;
      decode(text, start, len);
      // If the lead's sequence covers offset, the offset snaps to the lead: in "é" (C3 A9), offset
      // 1 snaps to 0. Otherwise the lead is malformed, and the stray continuation at offset stands
      // as its own character.
      return start + len > offset ? start : offset;
    }
    if (start == 0) break;
  }
  // With four continuation bytes in a row, the offset is kept as it is.
  return offset;
}

std::size_t next_boundary(std::string_view text, std::size_t offset) {
  // Snapping first means an offset inside a character moves to the start of the next character.
  offset = floor_boundary(text, offset);
  if (offset >= text.size()) return text.size();
  std::size_t len;
  decode(text, offset, len);
  return offset + len;
}

std::size_t prev_boundary(std::string_view text, std::size_t offset) {
  offset = floor_boundary(text, offset);
  if (offset == 0) return 0;
  // The floor of the byte before gives the start of the preceding character.
  return floor_boundary(text, offset - 1);
}

std::size_t char_count(std::string_view text) {
  return char_index(text, text.size());
}

std::size_t char_index(std::string_view text, std::size_t offset) {
  offset = floor_boundary(text, offset);
  std::size_t count = 0;
  // Counting from 0 with decode's step lengths makes each malformed byte count as one character.
  for (std::size_t i = 0; i < offset;) {
    std::size_t len;
    decode(text, i, len);
    i += len;
    ++count;
  }
  return count;
}

std::size_t byte_offset(std::string_view text, std::size_t index) {
  std::size_t i = 0;
  // Stops at the end of the text, so an index past the character count yields the text's size.
  for (std::size_t n = 0; n < index && i < text.size(); ++n) {
    std::size_t len;
    decode(text, i, len);
    i += len;
  }
  return i;
}

}  // namespace zarn::ui::utf8
