/*
 * Reads and compares CellValue, a kind-tagged value that is empty, a number, a text, a truth value
 * or a formula error. Short texts are packed into the value's two words; longer ones go to a heap
 * block prefixed by their length. The conversions to text, number and truth value here are what
 * the comparisons build on, with numbers tried before text.
 */
#include "model/cell_value.h"

#include <cmath>

#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {

const char* formula_error_name(FormulaError kind) {
  switch (kind) {
    case FormulaError::DivZero: return "#DIV/0!";
    case FormulaError::Name: return "#NAME?";
    case FormulaError::Ref: return "#REF!";
    case FormulaError::Value: return "#VALUE!";
    case FormulaError::NotAvailable: return "#N/A";
    case FormulaError::Num: return "#NUM!";
    case FormulaError::Cycle: return "#CYCLE!";
    case FormulaError::Error: return "#ERROR!";
  }
  // Reached only for a stored value outside the enumerators.
  return "#ERROR!";
}

CellValue CellValue::text(std::string_view s) {
  const std::size_t size = s.size();
  if (size <= kInlineText) {
    // Read in whole words, overlapping, rather than copied byte-wise into words read back at
    // once: that would stall the store of every short text.
    const char* p = s.data();
    std::uint64_t low = 0, high = 0;
    // Each branch places text byte i at byte i of the low word and then the high word, as read
    // little-endian, by loading overlapping words instead of looping. For 12 bytes the high word
    // loads bytes 4 to 11, and the shift drops bytes 4 to 7, which the low word already holds.
    if (size >= 8) {
      std::memcpy(&low, p, 8);
      if (size > 8) {
        std::memcpy(&high, p + size - 8, 8);
        high >>= 8 * (16 - size);
      }
    } else if (size >= 4) {
      std::uint32_t first, last;
      std::memcpy(&first, p, 4);
      std::memcpy(&last, p + size - 4, 4);
      // The two halves overlap on equal bytes, so OR keeps them: for 6 bytes, bytes 2 and 3 come
      // from both.
      low = first | std::uint64_t{last} << (8 * (size - 4));
    } else if (size > 0) {
      const auto byte = [&](std::size_t i) {
        return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
      };
      // For sizes 1, 2 and 3, the indices 0, size/2 and size-1 name every byte, and repeats OR in
      // the same value.
      low = byte(0) | byte(size / 2) | byte(size - 1);
    }
    return {low, high | tag(Kind::Text, size)};
  }
  // A longer text goes to a block holding its length followed by its bytes, with the block's
  // address kept in the low word.
  char* block = static_cast<char*>(::operator new(sizeof size + size));
  std::memcpy(block, &size, sizeof size);
  std::memcpy(block + sizeof size, s.data(), size);
  return {reinterpret_cast<std::uint64_t>(block), tag(Kind::Text, kInBlock)};
}

bool operator==(const CellValue& a, const CellValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case CellValue::Kind::Empty: return true;
    case CellValue::Kind::Number: {
      const double x = a.as_number();
      const double y = b.as_number();
      // NaN equals NaN here, unlike with double ==, so equal values compare equal.
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    case CellValue::Kind::Text: return a.as_text() == b.as_text();
    case CellValue::Kind::Bool: return a.as_bool() == b.as_bool();
    case CellValue::Kind::Error: return a.as_error() == b.as_error();
  }
  return false;
}

std::string value_to_text(const CellValue& value) {
  switch (value.kind()) {
    case CellValue::Kind::Empty: return {};
    case CellValue::Kind::Number: return general_number_text(value.as_number());
    case CellValue::Kind::Text: return std::string(value.as_text());
    case CellValue::Kind::Bool: return value.as_bool() ? "TRUE" : "FALSE";
    case CellValue::Kind::Error: return formula_error_name(value.as_error());
  }
  return {};
}

std::optional<double> text_to_number(std::string_view text) {
  return parse_decimal(trim_white_space(text));
}

// Errors, and texts that do not read as numbers, answer false and leave `number` as it was.
bool read_non_number(const CellValue& value, double& number) {
  switch (value.kind()) {
    case CellValue::Kind::Empty:
      number = 0.0;
      return true;
    case CellValue::Kind::Number:
      number = value.as_number();
      return true;
    case CellValue::Kind::Text: {
      const auto x = text_to_number(value.as_text());
      if (x) number = *x;
      return x.has_value();
    }
    case CellValue::Kind::Bool:
      number = value.as_bool() ? 1.0 : 0.0;
      return true;
    case CellValue::Kind::Error:
      return false;
  }
  return false;
}

namespace {

bool ascii_upper_equals(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool texts_equal_folding_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  }
  return true;
}

// -1, 0 or 1 for byte-wise order; a prefix is the smaller.
int compare_bytes(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool value_to_bool(const CellValue& value) {
  switch (value.kind()) {
    case CellValue::Kind::Empty: return false;
    case CellValue::Kind::Number: return value.as_number() != 0.0;
    case CellValue::Kind::Text: {
      const std::string_view text = value.as_text();
      if (ascii_upper_equals(text, "TRUE")) return true;
      // Any other non-empty text, such as "abc", is true.
      return !(text.empty() || ascii_upper_equals(text, "FALSE"));
    }
    case CellValue::Kind::Bool: return value.as_bool();
    case CellValue::Kind::Error: return false;
  }
  return false;
}

bool values_equal(const CellValue& a, const CellValue& b) {
  double x, y;
  // When read_number gives a number for both, the numbers decide. Otherwise the texts are compared
  // ignoring ASCII case only, so "abc" equals "ABC".
  if (read_number(a, x) && read_number(b, y)) return x == y;
  return texts_equal_folding_ascii(value_to_text(a), value_to_text(b));
}

CellValue compare_values(BinaryOp op, const CellValue& a, const CellValue& b) {
  int order;
  const auto x = value_to_number(a);
  // b is read only when a is a number; NaN on either side gives #VALUE! rather than an order.
  const auto y = x ? value_to_number(b) : std::nullopt;
  if (x && y) {
    if (std::isnan(*x) || std::isnan(*y)) return CellValue::error(FormulaError::Value);
    order = *x < *y ? -1 : (*x > *y ? 1 : 0);
  } else {
    // Otherwise both sides are compared byte-wise as value_to_text writes them.
    order = compare_bytes(value_to_text(a), value_to_text(b));
  }
  switch (op) {
    case BinaryOp::Eq: return CellValue::boolean(order == 0);
    case BinaryOp::Ne: return CellValue::boolean(order != 0);
    case BinaryOp::Lt: return CellValue::boolean(order < 0);
    case BinaryOp::Gt: return CellValue::boolean(order > 0);
    case BinaryOp::Le: return CellValue::boolean(order <= 0);
    case BinaryOp::Ge: return CellValue::boolean(order >= 0);
    // Only the six comparison operators are answered; any other gives #VALUE!.
    default: return CellValue::error(FormulaError::Value);
  }
}

bool value_le_ignore_case(const CellValue& a, const CellValue& b) {
  const auto x = value_to_number(a);
  const auto y = x ? value_to_number(b) : std::nullopt;
  if (x && y) return *x <= *y;
  // The same order as compare_values, except that texts are compared after to_lower_full.
  return compare_bytes(to_lower_full(value_to_text(a)), to_lower_full(value_to_text(b))) <= 0;
}

std::string general_number_text(double x) {
  if (std::isnan(x)) return "#NUM!";
  if (std::isinf(x)) return x > 0 ? "∞" : "-∞";
  return plain_number_text(x);
}

std::string plain_number_text(double x) {
  if (x == 0.0) return "0";
  // Integers under 1e15 in magnitude fit int64 exactly and print without decimals; the rest go
  // through ten_decimal_text. Negative zero prints "0".
  if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) < 1e15) {
    return integer_text(static_cast<std::int64_t>(x));
  }
  return ten_decimal_text(x);
}

std::string number_input_text(double x) { return plain_number_text(x); }

}  // namespace quillo
