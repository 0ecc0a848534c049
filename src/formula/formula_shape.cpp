#include "formula/formula_shape.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "formula/quoted_text.h"
#include "formula/tokenizer.h"
#include "model/cell_address.h"
#include "model/number_text.h"

namespace quillo {

namespace {

// A key is a list of records, each led by its kind: a run of bytes that stand for themselves,
// with its length; a reference, with its "$" flags and its offsets or fixed column and row; or
// a number. Runs carry their length, so a run may hold any byte, and a text is matched against
// a key run by run, each run compared whole.
constexpr char kRunKind = '\x00';
constexpr char kReferenceKind = '\x01';
constexpr char kNumberKind = '\x02';
constexpr std::size_t kRunHeader = 3;  // the kind and a 16-bit length
constexpr std::size_t kLongestRun = 0xFFFF;
constexpr std::size_t kReferenceSize = 10;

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

// Bytes that stand for themselves in a key: any but a quote, a digit, a point, or the start of a
// name.
constexpr auto kPlainBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char b = static_cast<char>(c);
    table[c] =
        !(b == '"' || is_ascii_digit(b) || b == '.' || is_ascii_letter(b) || b == '$' || b == '_');
  }
  return table;
}();

// Writes a key into a buffer with room for the longest key. Names are short: a loop beats a
// call to memcpy.
class KeyWriter {
 public:
  explicit KeyWriter(char* out) : out_(out) {}
  void put(char c) {
    if (run_ == nullptr) {
      *out_++ = kRunKind;
      run_ = out_;
      out_ += 2;
    }
    *out_++ = c;
    if (static_cast<std::size_t>(out_ - run_) - 2 == kLongestRun) close_run();
  }
  void put(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) put(bytes[i]);
  }
  void put_number() {
    close_run();
    *out_++ = kNumberKind;
  }
  void put_reference(char flags, std::uint32_t col, std::uint32_t row) {
    close_run();
    *out_++ = kReferenceKind;
    *out_++ = flags;
    std::memcpy(out_, &col, 4);
    std::memcpy(out_ + 4, &row, 4);
    out_ += 8;
  }
  // The end of the key written.
  char* finish() {
    close_run();
    return out_;
  }

 private:
  void close_run() {
    if (run_ == nullptr) return;
    const auto length = static_cast<std::uint16_t>(out_ - run_ - 2);
    std::memcpy(run_, &length, 2);
    run_ = nullptr;
  }
  char* out_;
  char* run_ = nullptr;  // the length of the run being written
};

// Whether `size` bytes at `a` and `b` are the same. Runs are short: eight bytes at a time in
// place beats a call to memcmp.
bool same_bytes(const char* a, const char* b, std::size_t size) {
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The rest of a number token that is not a plain whole number: digits and points from `end`
// on, then an exponent.
[[gnu::noinline]] std::size_t number_token_rest(std::string_view text, std::size_t pos,
                                                std::size_t end, double& value) {
  const std::size_t n = text.size();
  while (end < n && (is_ascii_digit(text[end]) || text[end] == '.')) ++end;
  if (end < n && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < n && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    std::size_t digits_end = exponent;
    while (digits_end < n && is_ascii_digit(text[digits_end])) ++digits_end;
    if (digits_end > exponent) end = digits_end;
  }
  if (!number_value(text.substr(pos, end - pos), value)) return std::string_view::npos;
  return end;
}

// Reads the number token at `pos` (a digit or a point), as the tokenizer cuts it, exponent
// included, so that no letter of it is read as a name. Returns where it ends, or npos when it
// does not read. Whole numbers of up to 15 digits, the usual ones, are read in the same pass.
[[gnu::always_inline]] inline std::size_t number_token(std::string_view text, std::size_t pos,
                                                       double& value) {
  const std::size_t n = text.size();
  std::size_t end = pos;
  std::uint64_t whole = 0;
  while (end < n && is_ascii_digit(text[end])) {
    whole = whole * 10 + static_cast<std::uint64_t>(text[end] - '0');
    ++end;
  }
  if (end - pos <= 15 && end > pos && (end == n || !is_number_continuation(text[end]))) {
    value = static_cast<double>(whole);
    return end;
  }
  return number_token_rest(text, pos, end, value);
}

// Whether the identifier that ends at `pos` names a function: "(" follows it.
bool names_function(std::string_view text, std::size_t pos) {
  const std::size_t n = text.size();
  if (pos < n) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x80 || byte == ' ' || (byte >= '\t' && byte <= '\r')) {
      pos = skip_whitespace(text, pos);
    }
  }
  return pos < n && text[pos] == '(';
}

// The flags and the column and row that a reference's record holds, at `origin`.
struct ReferenceRecord {
  char flags;
  std::uint32_t col;
  std::uint32_t row;
};
ReferenceRecord reference_record(const Reference& ref, CellCoord origin) {
  return {static_cast<char>(ref.col_absolute | ref.row_absolute << 1),
          ref.col_absolute ? ref.col : ref.col - origin.col,
          ref.row_absolute ? ref.row : ref.row - origin.row};
}

// Writes the shape of `text` into `key`; false when the text has no shape.
bool put_shape_key(std::string_view text, CellCoord origin, KeyWriter& key,
                   std::vector<double>& constants) {
  const std::size_t n = text.size();
  std::size_t pos = 0;
  while (pos < n) {
    const char c = text[pos];
    if (kPlainBytes[static_cast<unsigned char>(c)]) {
      key.put(c);
      ++pos;
      continue;
    }
    if (c == '"') {
      const std::size_t close = scan_to_closing_quote(text, pos + 1);
      if (close == n) return false;
      key.put(text.data() + pos, close + 1 - pos);
      pos = close + 1;
      continue;
    }
    if (is_ascii_digit(c) || c == '.') {
      double value;
      const std::size_t end = number_token(text, pos, value);
      if (end == std::string_view::npos) return false;
      constants.push_back(value);
      key.put_number();
      pos = end;
      continue;
    }
    // The start of a name: a letter, "$" or "_".
    Reference ref;
    bool is_reference;
    const std::size_t end = scan_identifier(text, pos, ref, is_reference);
    const std::string_view ident = text.substr(pos, end - pos);
    pos = end;
    if (names_function(text, pos)) {
      key.put(ident.data(), ident.size());
    } else if (is_reference) {
      const ReferenceRecord record = reference_record(ref, origin);
      key.put_reference(record.flags, record.col, record.row);
    } else if (is_ascii_digit(ident.back()) && parse_cell_reference(ident)) {
      return false;  // a reference beyond the cheap cases: parsed on its own
    } else {
      key.put(ident.data(), ident.size());
    }
  }
  return true;
}

}  // namespace

// Runs once per formula cell of every recalculation, so it writes into a buffer sized for the
// longest key, left uninitialised, rather than appending. A reference of two characters becomes
// ten bytes; a run of one byte between numbers or references becomes four.
bool formula_shape_key(std::string_view text, CellCoord origin, std::string& key,
                       std::vector<double>& constants) {
  bool shaped = false;
  key.resize_and_overwrite(text.size() * 5 + 8, [&](char* begin, std::size_t) {
    KeyWriter writer(begin);
    shaped = put_shape_key(text, origin, writer, constants);
    return shaped ? static_cast<std::size_t>(writer.finish() - begin) : 0;
  });
  return shaped;
}

// Record by record: a run is compared whole with the text where it stands, and a number or a
// reference is read from the text. The text's tokens line up with the key's source text's: both
// start a token where the key starts a record, a run's bytes are the same tokens in both (a
// token the run ends inside of would continue into the next record, which no reference or
// number does), and where a run's last name is a function is told by the byte that follows it,
// in the run or the record after it.
bool has_shape_key(std::string_view text, CellCoord origin, std::string_view key,
                   std::vector<double>& constants) {
  const std::size_t n = text.size();
  std::size_t pos = 0;
  const char* at = key.data();
  const char* const end = at + key.size();
  while (at != end) {
    const char record = *at;
    if (record == kRunKind) {
      if (end - at < static_cast<std::ptrdiff_t>(kRunHeader)) return false;
      std::uint16_t length;
      std::memcpy(&length, at + 1, 2);
      if (static_cast<std::size_t>(end - at) - kRunHeader < length || n - pos < length ||
          !same_bytes(text.data() + pos, at + kRunHeader, length)) {
        return false;
      }
      pos += length;
      at += kRunHeader + length;
      continue;
    }
    if (pos == n) return false;
    const char c = text[pos];
    if (record == kNumberKind) {
      if (!is_ascii_digit(c) && c != '.') return false;
      double value;
      pos = number_token(text, pos, value);
      if (pos == std::string_view::npos) return false;
      constants.push_back(value);
      ++at;
      continue;
    }
    if (record != kReferenceKind || end - at < static_cast<std::ptrdiff_t>(kReferenceSize) ||
        !(is_ascii_letter(c) || c == '$' || c == '_')) {
      return false;
    }
    Reference ref;
    bool is_reference;
    pos = scan_identifier(text, pos, ref, is_reference);
    if (!is_reference || names_function(text, pos)) return false;
    const ReferenceRecord wanted = reference_record(ref, origin);
    std::uint32_t col, row;
    std::memcpy(&col, at + 2, 4);
    std::memcpy(&row, at + 6, 4);
    if (at[1] != wanted.flags || col != wanted.col || row != wanted.row) return false;
    at += kReferenceSize;
  }
  return pos == n;
}

}  // namespace quillo
