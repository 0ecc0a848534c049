/*
 * Converts error kinds to the reader's names, and error texts found in files back to kinds.
 */
#include "interchange/records/sheet_record.h"

#include <utility>

namespace quillo {

const char* sheet_error_name(SheetErrorKind kind) {
  static constexpr const char* kNames[] = {"Div0", "NA",  "Name",  "Null",
                                           "Num",  "Ref", "Value", "GettingData"};
  // Indexes by the enum's numeric value, so kNames must follow the enum's declaration order and
  // the kind must be one of its eight values.
  return kNames[static_cast<std::size_t>(kind)];
}

std::optional<SheetErrorKind> sheet_error_from_text(std::string_view text) {
  static constexpr std::pair<std::string_view, SheetErrorKind> kErrors[] = {
      {"#DIV/0!", SheetErrorKind::Div0},  {"#N/A", SheetErrorKind::NA},
      {"#NAME?", SheetErrorKind::Name},   {"#NULL!", SheetErrorKind::Null},
      {"#NUM!", SheetErrorKind::Num},     {"#REF!", SheetErrorKind::Ref},
      {"#VALUE!", SheetErrorKind::Value}, {"#GETTING_DATA", SheetErrorKind::GettingData}};
  // A linear scan with exact, case-sensitive comparison, so "#n/a" or "#N/A " with a trailing
  // space yields nothing.
  for (const auto& [name, kind] : kErrors) {
    if (name == text) return kind;
  }
  return std::nullopt;
}

}  // namespace quillo
