// Formula references rewritten into OpenFormula's bracketed form for the ODS export.

#include <string>
#include <string_view>

#include "formula/references.h"
#include "interchange/ods/ods_export.h"
#include "model/cell_address.h"
#include "model/utf8.h"

namespace quillo {

std::string ods_formula(std::string_view formula) {
  if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  std::string out = "of:=";
  out.reserve(formula.size() + 16);
  // References are located in characters; walk bytes and characters together.
  std::size_t byte = 0;
  std::size_t character = 0;
  const auto advance_to = [&](std::size_t target) {
    const std::size_t from = byte;
    byte += utf8_byte_offset(formula.substr(byte), target - character);
    character = target;
    return formula.substr(from, byte - from);
  };
  for (const auto& ref : find_formula_references(formula)) {
    out += advance_to(ref.start);
    advance_to(ref.end);
    out += "[.";
    out += format_cell_address(ref.c0, ref.r0);
    if (ref.text.find(':') != std::string::npos) {  // a range, even A1:A1
      out += ":.";
      out += format_cell_address(ref.c1, ref.r1);
    }
    out += ']';
  }
  out += formula.substr(byte);
  return out;
}

}  // namespace quillo
