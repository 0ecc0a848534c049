#pragma once
// The value of a cell and the coercions through which formulas look at it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/binary_op.h"

namespace quillo {

// Stored discriminants: the order matters wherever kinds are compared.
enum class FormulaError : std::uint8_t { DivZero, Name, Ref, Value, NotAvailable, Num, Cycle, Error };

inline constexpr int kFormulaErrorCount = 8;

const char* formula_error_name(FormulaError kind);

// Empty, Number, Text, Bool or Error, in that order.
class CellValue {
 public:
  enum class Kind : std::uint8_t { Empty, Number, Text, Bool, Error };

  CellValue() = default;
  static CellValue number(double x) { return CellValue(Payload(std::in_place_index<1>, x)); }
  static CellValue text(std::string s) {
    return CellValue(Payload(std::in_place_index<2>, std::move(s)));
  }
  static CellValue boolean(bool b) { return CellValue(Payload(std::in_place_index<3>, b)); }
  static CellValue error(FormulaError e) { return CellValue(Payload(std::in_place_index<4>, e)); }

  Kind kind() const { return static_cast<Kind>(payload_.index()); }
  bool is_empty() const { return kind() == Kind::Empty; }
  bool is_number() const { return kind() == Kind::Number; }
  bool is_text() const { return kind() == Kind::Text; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_error() const { return kind() == Kind::Error; }

  // Accessors for the matching kind only.
  double as_number() const { return std::get<1>(payload_); }
  std::string_view as_text() const { return std::get<2>(payload_); }
  bool as_bool() const { return std::get<3>(payload_); }
  FormulaError as_error() const { return std::get<4>(payload_); }

  // Structural identity (NaN equals NaN, 0 differs from -0 not at all): for tests and caches.
  friend bool operator==(const CellValue& a, const CellValue& b);

 private:
  using Payload = std::variant<std::monostate, double, std::string, bool, FormulaError>;
  explicit CellValue(Payload p) : payload_(std::move(p)) {}
  Payload payload_;
};

std::string value_to_text(const CellValue& value);
std::optional<double> value_to_number(const CellValue& value);
bool value_to_bool(const CellValue& value);

// Equality of lookups, SWITCH and MATCH: numeric when both read as numbers, else the texts
// with A-Z folded.
bool values_equal(const CellValue& a, const CellValue& b);

// The comparison operators of formulas: a Bool, or "#VALUE!".
CellValue compare_values(BinaryOp op, const CellValue& a, const CellValue& b);

// The order of approximate lookups: numeric, else full lower-case byte order.
bool value_le_ignore_case(const CellValue& a, const CellValue& b);

// Text of a number under the General format.
std::string general_number_text(double x);

// The canonical raw input text that stands for a number in a cell.
std::string plain_number_text(double x);
std::string number_input_text(double x);

// Reads text as value_to_number does: trimmed of white space, then a plain decimal number.
std::optional<double> text_to_number(std::string_view text);

}  // namespace quillo
