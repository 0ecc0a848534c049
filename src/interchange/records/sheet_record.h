#pragma once
// What the XLSX and ODS readers hand back: per sheet, its name and its cells with their values
// by kind and their formulas, in file terms and free of any workbook model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillo {

// The error values a file may hold; others are read as their text.
enum class SheetErrorKind : std::uint8_t { Div0, NA, Name, Null, Num, Ref, Value, GettingData };

// A date or time held as a serial number (days since 1899-12-30).
struct SheetDateTime {
  double serial = 0;
  friend bool operator==(const SheetDateTime&, const SheetDateTime&) = default;
};

// A date-time or a duration written as ISO 8601 text.
struct SheetDateTimeIso {
  std::string text;
  friend bool operator==(const SheetDateTimeIso&, const SheetDateTimeIso&) = default;
};
struct SheetDurationIso {
  std::string text;
  friend bool operator==(const SheetDurationIso&, const SheetDurationIso&) = default;
};

// Empty, integer, floating-point number, text, truth value, serial date-time, ISO date-time,
// ISO duration, error.
using SheetValue = std::variant<std::monostate, std::int64_t, double, std::string, bool,
                                SheetDateTime, SheetDateTimeIso, SheetDurationIso, SheetErrorKind>;

struct SheetRecordCell {
  std::uint32_t column = 0;
  std::uint32_t row = 0;
  SheetValue value;
  std::string formula;  // as the file writes it; empty when the cell has none
  // The file's number format where it matches one of ours (FormatKind and parameter bytes);
  // 0 for General and for formats we have no kind for.
  std::uint8_t kind = 0;
  std::uint8_t parameter = 0;

  friend bool operator==(const SheetRecordCell&, const SheetRecordCell&) = default;
};

struct SheetRecord {
  std::string name;
  // Cells with a value or a formula, in row-major order, each position once.
  std::vector<SheetRecordCell> cells;
};

// The reader's name of an error kind: "Div0", "NA", ...
const char* sheet_error_name(SheetErrorKind kind);

// The error kind of an error's text as both file formats write it ("#DIV/0!" ...); nothing for
// other texts, our own "#CYCLE!" and "#ERROR!" among them.
std::optional<SheetErrorKind> sheet_error_from_text(std::string_view text);

}  // namespace quillo
