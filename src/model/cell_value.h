#pragma once
// The value of a cell and the coercions through which formulas look at it.

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "model/binary_op.h"

namespace quillo {

// Stored discriminants: the order matters wherever kinds are compared.
enum class FormulaError : std::uint8_t { DivZero, Name, Ref, Value, NotAvailable, Num, Cycle, Error };

inline constexpr int kFormulaErrorCount = 8;

const char* formula_error_name(FormulaError kind);

// Empty, Number, Text, Bool or Error, in that order.
//
// Two words: a recalculation keeps one value per stored cell. The second word's top byte is
// the kind; a text's next byte is its length when its bytes are held in place (up to 14, from
// the first byte on), or kInBlock when the first word points to a block of its own, which is
// copied with the value. Whole words are written and read, so a value passed through memory is
// read back in the widths it was written in.
class CellValue {
 public:
  enum class Kind : std::uint8_t { Empty, Number, Text, Bool, Error };

  CellValue() noexcept = default;
  static CellValue number(double x) { return {std::bit_cast<std::uint64_t>(x), tag(Kind::Number)}; }
  static CellValue text(std::string_view s);
  static CellValue boolean(bool b) { return {b ? 1u : 0u, tag(Kind::Bool)}; }
  static CellValue error(FormulaError e) {
    return {static_cast<std::uint64_t>(e), tag(Kind::Error)};
  }

  CellValue(const CellValue& other) {
    if (other.has_block()) {
      *this = text(other.as_text());
    } else {
      words_[0] = other.words_[0];
      words_[1] = other.words_[1];
    }
  }
  CellValue(CellValue&& other) noexcept {
    words_[0] = other.words_[0];
    words_[1] = other.words_[1];
    other.words_[1] = 0;
  }
  CellValue& operator=(const CellValue& other) {
    if (this != &other) *this = CellValue(other);
    return *this;
  }
  CellValue& operator=(CellValue&& other) noexcept {
    if (this != &other) {
      release();
      words_[0] = other.words_[0];
      words_[1] = other.words_[1];
      other.words_[1] = 0;
    }
    return *this;
  }
  ~CellValue() { release(); }

  Kind kind() const { return static_cast<Kind>(words_[1] >> 56); }
  bool is_empty() const { return kind() == Kind::Empty; }
  bool is_number() const { return kind() == Kind::Number; }
  bool is_text() const { return kind() == Kind::Text; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_error() const { return kind() == Kind::Error; }

  // Accessors for the matching kind only.
  double as_number() const {
    assert(is_number());
    return std::bit_cast<double>(words_[0]);
  }
  std::string_view as_text() const {
    assert(is_text());
    const auto size = static_cast<std::uint8_t>(words_[1] >> 48);
    if (size != kInBlock) return {reinterpret_cast<const char*>(words_), size};
    const char* block = reinterpret_cast<const char*>(words_[0]);
    std::size_t block_size;
    std::memcpy(&block_size, block, sizeof block_size);
    return {block + sizeof block_size, block_size};
  }
  bool as_bool() const {
    assert(is_bool());
    return words_[0] != 0;
  }
  FormulaError as_error() const {
    assert(is_error());
    return static_cast<FormulaError>(words_[0]);
  }

  // Structural identity (NaN equals NaN, 0 differs from -0 not at all): for tests and caches.
  friend bool operator==(const CellValue& a, const CellValue& b);

 private:
  static constexpr std::size_t kInlineText = 14;
  static constexpr std::uint64_t kInBlock = 0xff;

  static constexpr std::uint64_t tag(Kind kind, std::uint64_t size = 0) {
    return static_cast<std::uint64_t>(kind) << 56 | size << 48;
  }
  CellValue(std::uint64_t first, std::uint64_t second) : words_{first, second} {}
  bool has_block() const { return (words_[1] >> 48) == (tag(Kind::Text, kInBlock) >> 48); }
  void release() noexcept {
    if (has_block()) ::operator delete(reinterpret_cast<void*>(words_[0]));
  }

  std::uint64_t words_[2] = {0, 0};
};

static_assert(sizeof(CellValue) == 16);
static_assert(std::endian::native == std::endian::little, "texts are held from the low bytes on");

std::string value_to_text(const CellValue& value);
// The number that a value reads as, for any value but a number: the out-of-line half of
// read_number. An out parameter rather than an optional: the optional's two halves, stored
// apart and read back together, stall the store buffer in the loops that read numbers.
bool read_non_number(const CellValue& value, double& number);
// Formulas read numbers far more often than anything else: that case is inlined.
inline bool read_number(const CellValue& value, double& number) {
  if (value.is_number()) {
    number = value.as_number();
    return true;
  }
  return read_non_number(value, number);
}
inline std::optional<double> value_to_number(const CellValue& value) {
  double number;
  if (read_number(value, number)) return number;
  return std::nullopt;
}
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
