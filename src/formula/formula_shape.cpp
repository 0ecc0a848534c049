#include "formula/formula_shape.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "formula/tokenizer.h"
#include "model/cell_address.h"
#include "model/number_text.h"

namespace quillo {

namespace {

// Mark a reference and a number in a key; they never stand for themselves outside string
// literals.
constexpr char kReferenceMark = '\x01';
constexpr char kNumberMark = '\x02';

// The value of a number as the tokenizer reads it; short runs of digits are exact as they are.
// An out parameter rather than an optional: the optional's halves, stored apart and read back
// together, stalled the store buffer on every number.
bool number_value(std::string_view digits, double& value) {
  if (digits.size() <= 15) {
    std::uint64_t n = 0;
    bool plain = true;
    for (const char c : digits) {
      if (c < '0' || c > '9') {
        plain = false;
        break;
      }
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (plain) {
      value = static_cast<double>(n);
      return true;
    }
  }
  const auto parsed = parse_decimal(digits);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Bytes after a run of digits that may carry its number on: a point or an exponent.
constexpr bool is_number_continuation(char c) {
  return c == '.' || c == 'e' || c == 'E';
}

// The cell that `ident` names, with "$" flags, as parse_cell_reference reads it, for references
// inside the grid; the caller asks parse_cell_reference about the rest.
struct Reference {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  bool col_absolute = false;
  bool row_absolute = false;
};

// Scans the identifier that starts at `pos` (a letter, "$" or "_") and returns where it ends;
// on the way it reads the identifier as parse_cell_reference would for a cell inside the grid,
// and says whether it is one, so one pass gives both.
bool is_identifier_byte(char c);
std::size_t scan_identifier(std::string_view text, std::size_t pos, Reference& ref,
                            bool& is_reference) {
  const std::size_t n = text.size();
  std::size_t i = pos;
  if (text[i] == '$') ref.col_absolute = true, ++i;
  const std::size_t letters_start = i;
  std::uint32_t col = 0;
  // Four letters are past the grid's last column already; a longer run is only passed over.
  while (i < n && is_ascii_letter(text[i])) {
    if (i - letters_start < 4)
      col = col * 26 + static_cast<std::uint32_t>((text[i] | 0x20) - 'a' + 1);
    ++i;
  }
  const std::size_t letters = i - letters_start;
  if (i < n && text[i] == '$') ref.row_absolute = true, ++i;
  const std::size_t digits_start = i;
  std::uint64_t row = 0;
  // Eight digits cannot overflow; the bound is checked once after them.
  const std::size_t digits_end = std::min(n, digits_start + 8);
  while (i < digits_end && is_ascii_digit(text[i])) {
    row = row * 10 + static_cast<std::uint64_t>(text[i] - '0');
    ++i;
  }
  const std::size_t reference_end = i;
  while (i < n && is_identifier_byte(text[i])) ++i;
  is_reference = letters > 0 && letters < 4 && col <= kGridColumns && reference_end == i &&
                 i > digits_start && row > 0 && row <= 1048576;
  if (is_reference) {
    ref.col = col - 1;
    ref.row = static_cast<std::uint32_t>(row - 1);
  }
  return i;
}

// Bytes of an identifier: the characters of is_reference_char, as a table for the hot loop.
constexpr auto kIdentifierBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = is_ascii_letter(static_cast<char>(c)) || is_ascii_digit(static_cast<char>(c)) ||
               c == '$' || c == '.' || c == '_';
  }
  return table;
}();
bool is_identifier_byte(char c) {
  return kIdentifierBytes[static_cast<unsigned char>(c)];
}

// Bytes that stand for themselves in a key: none of the marks, a quote, a digit, a point, or the
// start of a name.
constexpr auto kPlainBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char b = static_cast<char>(c);
    table[c] = !(b == kReferenceMark || b == kNumberMark || b == '"' || is_ascii_digit(b) ||
                 b == '.' || is_ascii_letter(b) || b == '$' || b == '_');
  }
  return table;
}();

// Writes a key into a buffer with room for the longest key. Names are short: a loop beats a
// call to memcpy.
struct KeyWriter {
  char* out;
  bool put(char c) {
    *out++ = c;
    return true;
  }
  bool put(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) *out++ = bytes[i];
    return true;
  }
  bool put_reference(char flags, std::uint32_t col, std::uint32_t row) {
    *out++ = kReferenceMark;
    *out++ = flags;
    std::memcpy(out, &col, 4);
    std::memcpy(out + 4, &row, 4);
    out += 8;
    return true;
  }
};

// Compares the key a text would have with a key written before, byte by byte as it would be
// written, so a column of one shape writes no key at all.
struct KeyMatcher {
  const char* at;
  const char* end;
  bool put(char c) {
    if (at == end || *at != c) return false;
    ++at;
    return true;
  }
  bool put(const char* bytes, std::size_t size) {
    if (static_cast<std::size_t>(end - at) < size || std::memcmp(at, bytes, size) != 0) {
      return false;
    }
    at += size;
    return true;
  }
  bool put_reference(char flags, std::uint32_t col, std::uint32_t row) {
    if (end - at < 10 || at[0] != kReferenceMark || at[1] != flags) return false;
    std::uint32_t c, r;
    std::memcpy(&c, at + 2, 4);
    std::memcpy(&r, at + 6, 4);
    if (c != col || r != row) return false;
    at += 10;
    return true;
  }
};

// Puts the shape of `text` into `sink`; false when the text has no shape or the sink refuses a
// byte.
template <class Sink>
bool put_shape_key(std::string_view text, CellCoord origin, Sink& sink,
                   std::vector<double>& constants) {
  const std::size_t n = text.size();
  std::size_t pos = 0;
  while (pos < n) {
    const char c = text[pos];
    if (kPlainBytes[static_cast<unsigned char>(c)]) {
      if (!sink.put(c)) return false;
      ++pos;
      continue;
    }
    if (c == kReferenceMark || c == kNumberMark) return false;
    if (c == '"') {
      const std::size_t close = scan_to_closing_quote(text, pos + 1);
      if (close == n) return false;
      if (!sink.put(text.data() + pos, close + 1 - pos)) return false;
      pos = close + 1;
      continue;
    }
    if (is_ascii_digit(c) || c == '.') {
      // The tokenizer's number, exponent included, so no letter of it is read as a name.
      // Whole numbers of up to 15 digits, the usual ones, are read in the same pass.
      std::size_t end = pos;
      std::uint64_t whole = 0;
      while (end < n && is_ascii_digit(text[end])) {
        whole = whole * 10 + static_cast<std::uint64_t>(text[end] - '0');
        ++end;
      }
      if (end - pos <= 15 && (end == n || !is_number_continuation(text[end]))) {
        constants.push_back(static_cast<double>(whole));
        if (!sink.put(kNumberMark)) return false;
        pos = end;
        continue;
      }
      while (end < n && (is_ascii_digit(text[end]) || text[end] == '.')) ++end;
      if (end < n && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < n && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        std::size_t digits_end = exponent;
        while (digits_end < n && is_ascii_digit(text[digits_end])) ++digits_end;
        if (digits_end > exponent) end = digits_end;
      }
      double value;
      if (!number_value(text.substr(pos, end - pos), value)) return false;
      constants.push_back(value);
      if (!sink.put(kNumberMark)) return false;
      pos = end;
      continue;
    }
    if (is_ascii_letter(c) || c == '$' || c == '_') {
      Reference ref;
      bool is_reference;
      const std::size_t end = scan_identifier(text, pos, ref, is_reference);
      const std::string_view ident = text.substr(pos, end - pos);
      pos = end;
      // A name followed by "(" is a function, whatever it looks like.
      std::size_t next = pos;
      if (next < n) {
        const auto byte = static_cast<unsigned char>(text[next]);
        if (byte >= 0x80 || byte == ' ' || (byte >= '\t' && byte <= '\r')) {
          next = skip_whitespace(text, pos);
        }
      }
      bool put;
      if (next < n && text[next] == '(') {
        put = sink.put(ident.data(), ident.size());
      } else if (is_reference) {
        put = sink.put_reference(static_cast<char>(ref.col_absolute | ref.row_absolute << 1),
                                 ref.col_absolute ? ref.col : ref.col - origin.col,
                                 ref.row_absolute ? ref.row : ref.row - origin.row);
      } else if (is_ascii_digit(ident.back()) && parse_cell_reference(ident)) {
        return false;  // a reference beyond the cheap cases: parsed on its own
      } else {
        put = sink.put(ident.data(), ident.size());
      }
      if (!put) return false;
      continue;
    }
    if (!sink.put(c)) return false;
    ++pos;
  }
  return true;
}

}  // namespace

// Runs once per formula cell of every recalculation, so it writes into a buffer sized for the
// longest key (a reference of two characters becomes ten bytes), left uninitialised, rather
// than appending.
bool formula_shape_key(std::string_view text, CellCoord origin, std::string& key,
                       std::vector<double>& constants) {
  bool shaped = false;
  key.resize_and_overwrite(text.size() * 5 + 8, [&](char* begin, std::size_t) {
    KeyWriter writer{begin};
    shaped = put_shape_key(text, origin, writer, constants);
    return shaped ? static_cast<std::size_t>(writer.out - begin) : 0;
  });
  return shaped;
}

bool has_shape_key(std::string_view text, CellCoord origin, std::string_view key,
                   std::vector<double>& constants) {
  KeyMatcher matcher{key.data(), key.data() + key.size()};
  return put_shape_key(text, origin, matcher, constants) && matcher.at == matcher.end;
}

}  // namespace quillo
