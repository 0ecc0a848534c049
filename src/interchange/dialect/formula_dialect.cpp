#include "interchange/dialect/formula_dialect.h"

#include <array>
#include <cctype>
#include <span>

#include "formula/evaluable.h"
#include "formula/parser.h"
#include "formula/quoted_text.h"
#include "formula/references.h"
#include "formula/tokenizer.h"
#include "model/cell_address.h"
#include "model/unicode.h"

namespace quillo {
namespace {

enum class Dialect { OpenFormula, Ooxml };

// Functions that each file format knows only under a prefixed name.
constexpr std::array<std::string_view, 4> kOpenFormulaPrefixed = {"CONCAT", "IFS", "SWITCH",
                                                                  "TEXTJOIN"};
constexpr std::array<std::string_view, 6> kOoxmlPrefixed = {"CONCAT", "IFNA",     "IFS",
                                                            "SWITCH", "TEXTJOIN", "XOR"};
constexpr std::array<std::string_view, 3> kFilePrefixes = {"_xlfn.", "_xlws.", "COM.MICROSOFT."};

bool contains(std::span<const std::string_view> names, std::string_view name) {
  for (auto n : names) {
    if (n == name) return true;
  }
  return false;
}

bool starts_identifier(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '$' || c == '_';
}

// A reference as the dialect writes it: "[.$A$1:.B2]" in OpenFormula, "$A$1:B2" in OOXML; the
// "$" marks and the corners' order are kept.
void append_reference(std::string& out, const ReferenceWords& reference, Dialect dialect) {
  const bool open_formula = dialect == Dialect::OpenFormula;
  out += open_formula ? "[." : "";
  out += ascii_upper(reference.first);
  if (!reference.second.empty()) {
    out += open_formula ? ":." : ":";
    out += ascii_upper(reference.second);
  }
  out += open_formula ? "]" : "";
}

// Formula text between two references: separators, and the names of functions and truth values,
// in the dialect's spelling; string literals and the letters of numbers (the "E" of 1E5) as
// they are. In OpenFormula a number that starts with its point gains a zero before it: Gnumeric
// reads ".5" there as no number.
void append_between_references(std::string& out, std::string_view text, Dialect dialect) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '.' && dialect == Dialect::OpenFormula &&
        (pos == 0 || !std::isdigit(static_cast<unsigned char>(text[pos - 1])))) {
      out += "0.";
      ++pos;
    } else if (c == '"') {
      const std::size_t end = skip_quoted_text(text, pos);
      out.append(text.substr(pos, end - pos));
      pos = end;
    } else if (c == ',') {
      out += dialect == Dialect::OpenFormula ? ';' : ',';
      ++pos;
    } else if (starts_identifier(c)) {
      const std::size_t end = scan_identifier_chars(text, pos);
      const std::string_view ident = text.substr(pos, end - pos);
      const std::string upper = ascii_upper(ident);
      const std::size_t after = skip_whitespace(text, end);
      pos = end;
      if (after < text.size() && text[after] == '(') {
        if (dialect == Dialect::OpenFormula && contains(kOpenFormulaPrefixed, upper)) {
          out += "COM.MICROSOFT.";
        } else if (dialect == Dialect::Ooxml && contains(kOoxmlPrefixed, upper)) {
          out += "_xlfn.";
        }
        out += upper;
      } else if (upper == "TRUE" || upper == "FALSE") {
        out += upper;
        if (dialect == Dialect::OpenFormula) out += "()";
      } else {
        out.append(ident);
      }
    } else {
      out += c;
      ++pos;
    }
  }
}

// References are rewritten exactly where the engine's reference finder finds them, so that a
// number's exponent or a quoted text is never taken for one.
std::optional<std::string> translate(std::string_view formula, Dialect dialect) {
  if (formula.starts_with('=')) formula.remove_prefix(1);
  if (!parse_formula(formula)) return std::nullopt;
  std::string out = dialect == Dialect::OpenFormula ? "of:=" : "";
  out.reserve(formula.size() + 16);
  std::size_t copied = 0;
  std::size_t pos = 0;
  while (const auto reference = next_formula_reference(formula, pos)) {
    append_between_references(out, formula.substr(copied, reference->begin - copied), dialect);
    append_reference(out, *reference, dialect);
    copied = reference->end;
  }
  append_between_references(out, formula.substr(copied), dialect);
  return out;
}

// The text inside the brackets that open at `pos` ("Sheet2.A1" of "[Sheet2.A1]"), with `pos`
// moved past them.
std::string_view inside_brackets(std::string_view formula, std::size_t& pos) {
  const std::size_t end = skip_quoted_text(formula, pos);
  std::string_view inside = formula.substr(pos + 1, end - pos - 1);
  if (inside.ends_with(']')) inside.remove_suffix(1);
  pos = end;
  return inside;
}

// "Sheet2.A1:.$B$2" gives "A1:$B$2": each part keeps what follows its last ".".
void append_bracketed_reference(std::string& out, std::string_view inside) {
  while (true) {
    const auto colon = inside.find(':');
    const auto part = inside.substr(0, colon);
    const auto dot = part.rfind('.');
    out.append(dot == std::string_view::npos ? part : part.substr(dot + 1));
    if (colon == std::string_view::npos) break;
    out += ':';
    inside.remove_prefix(colon + 1);
  }
}

// A file's formula without the white space around it and its namespace prefix, if any.
std::string_view without_namespace(std::string_view formula) {
  formula = trim_white_space(formula);
  for (std::string_view prefix : {"of:", "oooc:", "msoxl:"}) {
    if (formula.starts_with(prefix)) return formula.substr(prefix.size());
  }
  return formula;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         ascii_upper(text.substr(0, prefix.size())) == ascii_upper(prefix);
}

// A sheet name as a reference writes it: "$Sheet2", "'Loan Data'", "'it''s'".
std::string unquoted_sheet_name(std::string_view name) {
  if (name.starts_with('$')) name.remove_prefix(1);
  if (name.size() < 2 || name.front() != '\'' || name.back() != '\'') return std::string(name);
  std::string out;
  name = name.substr(1, name.size() - 2);
  for (std::size_t i = 0; i < name.size(); ++i) {
    out += name[i];
    if (name[i] == '\'' && i + 1 < name.size() && name[i + 1] == '\'') ++i;
  }
  return out;
}

bool names_other_sheet(std::string_view written, std::string_view own_sheet) {
  const std::string name = unquoted_sheet_name(written);
  return !name.empty() && ascii_lower(name) != ascii_lower(own_sheet);
}

// The sheet name that ends just before `bang` ("Sheet2" in "Sheet2!A1", "'My Sheet'" in
// "'My Sheet'!A1"); empty when none does.
std::string_view sheet_before_bang(std::string_view formula, std::size_t bang) {
  if (bang == 0) return {};
  std::size_t start = bang;
  if (formula[bang - 1] == '\'') {
    // Back to the opening quote; a doubled quote inside is part of the name.
    std::size_t pos = bang - 1;
    while (pos > 0) {
      --pos;
      if (formula[pos] != '\'') continue;
      if (pos > 0 && formula[pos - 1] == '\'') {
        --pos;
        continue;
      }
      return formula.substr(pos, bang - pos);
    }
    return {};
  }
  while (start > 0) {
    const auto c = static_cast<unsigned char>(formula[start - 1]);
    if (!(std::isalnum(c) || c == '_' || c == '.' || c == '$' || c >= 0x80)) break;
    --start;
  }
  // An error literal such as #REF! or #DIV/0! names no sheet.
  for (std::string_view error : {"#REF", "#DIV/0", "#NULL", "#NUM", "#VALUE"}) {
    if (formula.substr(0, bang).ends_with(error)) return {};
  }
  return formula.substr(start, bang - start);
}

}  // namespace

bool formula_refers_to_other_sheet(std::string_view formula, std::string_view own_sheet) {
  std::size_t pos = 0;
  while (pos < formula.size()) {
    const char c = formula[pos];
    if (c == '"') {
      pos = skip_quoted_text(formula, pos);
    } else if (c == '[') {
      // ODS: each part of "[$Other.A1:.B2]" names its sheet before its last ".".
      std::string_view inside = inside_brackets(formula, pos);
      while (true) {
        const auto colon = inside.find(':');
        const auto part = inside.substr(0, colon);
        const auto dot = part.rfind('.');
        if (dot != std::string_view::npos && names_other_sheet(part.substr(0, dot), own_sheet)) {
          return true;
        }
        if (colon == std::string_view::npos) break;
        inside.remove_prefix(colon + 1);
      }
    } else if (c == '!') {
      // XLSX: "Other!A1", "'Loan Data'!$F$22".
      if (names_other_sheet(sheet_before_bang(formula, pos), own_sheet)) return true;
      ++pos;
    } else {
      ++pos;
    }
  }
  return false;
}

bool engine_holds_formula(std::string_view formula) {
  if (formula.starts_with('=')) formula.remove_prefix(1);
  const auto parsed = parse_formula(formula);
  return parsed && evaluates_as_written(**parsed);
}

std::string formula_as_text(std::string_view formula) {
  formula = without_namespace(formula);
  if (formula.starts_with('=')) return std::string(formula);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  // GCC 12 reports a bogus overlapping copy of 2^63 bytes inside the inlined prepend (GCC bug
  // 105651).
  return "=" + std::string(formula);
#pragma GCC diagnostic pop
}

std::optional<std::string> openformula_from_formula(std::string_view formula) {
  return translate(formula, Dialect::OpenFormula);
}

std::optional<std::string> ooxml_from_formula(std::string_view formula) {
  return translate(formula, Dialect::Ooxml);
}

std::string formula_from_file(std::string_view formula) {
  formula = without_namespace(formula);
  if (formula.starts_with('=')) formula.remove_prefix(1);
  std::string out = "=";
  out.reserve(formula.size() + 1);
  std::size_t pos = 0;
  while (pos < formula.size()) {
    const char c = formula[pos];
    if (c == '\'' || c == '"') {
      // A quoted sheet name and a string literal are copied as they are, whatever they hold.
      const std::size_t end = skip_quoted_text(formula, pos);
      out.append(formula.substr(pos, end - pos));
      pos = end;
    } else if (c == '[') {
      append_bracketed_reference(out, inside_brackets(formula, pos));
    } else if (c == ';') {
      out += ',';
      ++pos;
    } else if (c == '!') {
      // Only formulas on their own sheet come here, so a sheet qualifier ("Data!A1",
      // "'My Data'!A1") names this sheet and the bare reference means the same.
      const std::string_view sheet = sheet_before_bang(formula, pos);
      if (!sheet.empty() && out.ends_with(sheet)) {
        out.resize(out.size() - sheet.size());
      } else {
        out += c;
      }
      ++pos;
    } else if (starts_identifier(c)) {
      const std::size_t end = scan_identifier_chars(formula, pos);
      std::string_view ident = formula.substr(pos, end - pos);
      for (std::string_view prefix : kFilePrefixes) {
        if (starts_with_ignoring_case(ident, prefix) && ident.size() > prefix.size()) {
          ident.remove_prefix(prefix.size());
          break;
        }
      }
      out.append(ident);
      pos = end;
      // OpenFormula writes the truth values as functions; ours are constants.
      const std::string upper = ascii_upper(ident);
      if ((upper == "TRUE" || upper == "FALSE") && formula.substr(pos).starts_with("()")) {
        pos += 2;
      }
    } else {
      out += c;
      ++pos;
    }
  }
  return out;
}

}  // namespace quillo
