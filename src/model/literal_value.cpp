#include "model/literal_value.h"

#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {

namespace {

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : text[i];
    if (c != upper[i]) return false;
  }
  return true;
}

// A run of at most 15 ASCII digits, the commonest input, is exact as an integer and read
// without the general number reader.
bool read_plain_digits(std::string_view raw, double& value) {
  if (raw.empty() || raw.size() > 15) return false;
  std::uint64_t n = 0;
  for (const char c : raw) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  value = static_cast<double>(n);
  return true;
}

// A text that starts with an ASCII letter and an ASCII byte that no number and no boolean
// starts with ("inf", "infinity", "nan", "true", "false", in any case): the commonest texts,
// told apart without trimming or reading them as numbers. A second byte past ASCII could
// upper-case into a boolean, so it is left to the full reading.
bool is_plain_word(std::string_view raw) {
  if (raw.empty()) return false;
  const char first = static_cast<char>(raw[0] | 0x20);
  if (first < 'a' || first > 'z') return false;
  if (raw.size() == 1) return true;
  if (static_cast<unsigned char>(raw[1]) >= 0x80) return false;
  const char second = static_cast<char>(raw[1] | 0x20);
  switch (first) {
    case 'i':
      return second != 'n';
    case 'n':
      return second != 'a';
    case 't':
      return second != 'r';
    case 'f':
      return second != 'a';
    default:
      return true;
  }
}

bool is_quoted_text(std::string_view raw) {
  return raw.size() > 1 && raw.front() == '\'';
}

}  // namespace

CellValue literal_cell_value(std::string_view raw) {
  if (double x; read_plain_digits(raw, x)) return CellValue::number(x);
  if (is_plain_word(raw)) return CellValue::text(raw);
  if (is_quoted_text(raw)) return CellValue::text(raw.substr(1));
  const std::string_view trimmed = trim_white_space(raw);
  if (trimmed.empty()) return {};
  if (const auto x = parse_decimal(trimmed)) return CellValue::number(*x);
  if (trimmed.back() == '%') {
    if (const auto x = parse_decimal(trim_white_space(trimmed.substr(0, trimmed.size() - 1)))) {
      return CellValue::number(*x / 100);
    }
  }
  // Upper-casing never shortens a text, so only short texts can spell TRUE or FALSE; ASCII
  // texts need no Unicode case mapping.
  if (trimmed.size() <= 5 && is_ascii(trimmed)) {
    if (equals_ignoring_ascii_case(trimmed, "TRUE")) return CellValue::boolean(true);
    if (equals_ignoring_ascii_case(trimmed, "FALSE")) return CellValue::boolean(false);
  } else if (trimmed.size() <= 20 && !is_ascii(trimmed)) {
    const std::string upper = to_upper_full(trimmed);
    if (upper == "TRUE") return CellValue::boolean(true);
    if (upper == "FALSE") return CellValue::boolean(false);
  }
  return CellValue::text(raw);
}

std::string text_cell_input(std::string_view text) {
  if (!text.starts_with('=') && !is_quoted_text(text)) {
    const CellValue value = literal_cell_value(text);
    if (value.is_text() && value.as_text() == text) return std::string(text);
  }
  std::string quoted;
  quoted.reserve(text.size() + 1);
  quoted += '\'';
  quoted += text;
  return quoted;
}

}  // namespace quillo
