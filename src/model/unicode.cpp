/*
 * Classifies code points and trims white space through ICU properties, and changes letter case
 * with ICU's full mapping, with ASCII on a fast path. trim_white_space and map_case decode UTF-8
 * themselves and treat malformed bytes as boundaries. Trimming stops at such a byte. Case mapping
 * copies each one unchanged and maps the well-formed runs between them separately.
 */
#include "model/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

bool is_white_space(char32_t code) {
  return u_hasBinaryProperty(static_cast<UChar32>(code), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t code) {
  return u_hasBinaryProperty(static_cast<UChar32>(code), UCHAR_ALPHABETIC);
}

namespace {

// ASCII answers without ICU: its white space is tab to carriage return and the blank.
enum class Ascii { White, Other, NotAscii };
Ascii ascii_kind(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes 0x80 and above begin or continue multibyte sequences, so only ICU can classify them.
  if (byte >= 0x80) return Ascii::NotAscii;
  return byte == ' ' || (byte >= '\t' && byte <= '\r') ? Ascii::White : Ascii::Other;
}

bool is_all_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  // Most texts begin and end with a character that is plainly not white space.
  if (text.empty()) return text;
  // When both ends are ASCII and not white space nothing can be trimmed, so ICU lookups and
  // decoding are skipped.
  if (ascii_kind(text.front()) == Ascii::Other && ascii_kind(text.back()) == Ascii::Other) {
    return text;
  }
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto c = utf8::decode(text, begin);
    if (!c || !is_white_space(c->code)) break;
    begin += c->length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto c = utf8::decode(text, start);
    // The decoded character must end exactly at end. A stray continuation byte or a truncated
    // sequence fails this check and stops the trim, leaving the malformed bytes in place.
    if (!c || start + c->length != end || !is_white_space(c->code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

namespace {

enum class CaseMapping { Upper, Lower };

// Maps one run of well-formed UTF-8 through ICU's full, locale-neutral case mapping.
void map_run(std::string_view run, CaseMapping mapping, std::string& out) {
  if (run.empty()) return;
  std::vector<UChar> source;
  source.reserve(run.size());
  for (std::size_t pos = 0; pos < run.size();) {
    const auto c = utf8::decode(run, pos);
    // The decode result is not checked here, because map_case only passes runs it has already
    // decoded without error.
    pos += c->length;
    if (c->code < 0x10000) {
      source.push_back(static_cast<UChar>(c->code));
    } else {
      source.push_back(static_cast<UChar>(U16_LEAD(c->code)));
      source.push_back(static_cast<UChar>(U16_TRAIL(c->code)));
    }
  }
  // Starts with room for slight growth. When the mapping needs more, ICU reports the needed length
  // with U_BUFFER_OVERFLOW_ERROR, and the second attempt uses exactly that size.
  std::vector<UChar> mapped(source.size() + 16);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    length = mapping == CaseMapping::Upper
                 ? u_strToUpper(mapped.data(), static_cast<int32_t>(mapped.size()), source.data(),
                                static_cast<int32_t>(source.size()), "", &status)
                 : u_strToLower(mapped.data(), static_cast<int32_t>(mapped.size()), source.data(),
                                static_cast<int32_t>(source.size()), "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    mapped.resize(static_cast<std::size_t>(length));
  }
  // If ICU still fails, the run is copied unmapped so that no text is lost.
  if (U_FAILURE(status)) {
    out.append(run);
    return;
  }
  for (int32_t i = 0; i < length;) {
    UChar32 code;
    U16_NEXT(mapped.data(), i, length, code);
    utf8::append(out, static_cast<char32_t>(code));
  }
}

std::string map_case(std::string_view text, CaseMapping mapping) {
  // Full case mapping takes ASCII letters to ASCII letters and leaves other ASCII alone.
  if (is_all_ascii(text)) {
    return mapping == CaseMapping::Upper ? ascii_upper(text) : ascii_lower(text);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t run_start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = utf8::decode(text, pos);
    if (c) {
      pos += c->length;
      continue;
    }
    // A byte that does not start a valid character ends the current run: the run is mapped, the
    // byte is copied as is, and a new run starts after it.
    map_run(text.substr(run_start, pos - run_start), mapping, out);
    out.push_back(text[pos]);
    ++pos;
    run_start = pos;
  }
  map_run(text.substr(run_start), mapping, out);
  return out;
}

}  // namespace

std::string to_upper_full(std::string_view text) { return map_case(text, CaseMapping::Upper); }
std::string to_lower_full(std::string_view text) { return map_case(text, CaseMapping::Lower); }

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace quillo
