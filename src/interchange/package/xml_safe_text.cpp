/*
 * Prepares text for XML 1.0 output. Valid characters are copied byte for byte, and each forbidden
 * character or undecodable byte becomes U+FFFD.
 */
#include "interchange/package/xml_safe_text.h"

#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

bool is_xml_forbidden_char(char32_t c) {
  if (c < 0x20) return c != 0x09 && c != 0x0A && c != 0x0D;
  return c == 0xFFFE || c == 0xFFFF;
}

std::string xml_safe_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    // Printable ASCII is always one whole, allowed character, so it skips decoding.
    if (byte >= 0x20 && byte < 0x80) {  // the common case: plain ASCII
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    const auto decoded = utf8::decode(text, pos);
    if (!decoded) {
      // Each bad byte gives one U+FFFD and decoding resumes at the next byte, so a broken
      // multi-byte sequence may yield several replacements.
      utf8::append(out, U'\uFFFD');
      ++pos;
      continue;
    }
    if (is_xml_forbidden_char(decoded->code)) {
      utf8::append(out, U'\uFFFD');
    } else {
      // Copying the original bytes keeps the encoding exactly as it came in.
      out.append(text.substr(pos, decoded->length));
    }
    pos += decoded->length;
  }
  return out;
}

}  // namespace quillo
