#include "interchange/dialect/formula_dialect.h"

#include <array>
#include <span>

#include "formula/parser.h"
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

std::size_t skip_spaces(std::string_view text, std::size_t pos) {
  return skip_whitespace(text, pos);
}

void append_reference(std::string& out, std::string_view ident, Dialect dialect) {
  if (dialect == Dialect::OpenFormula) out += '.';
  out += ascii_upper(ident);
}

std::optional<std::string> translate(std::string_view formula, Dialect dialect) {
  if (formula.starts_with('=')) formula.remove_prefix(1);
  if (!parse_formula(formula)) return std::nullopt;
  std::string out = dialect == Dialect::OpenFormula ? "of:=" : "";
  out.reserve(formula.size() + 16);
  std::size_t pos = 0;
  while (pos < formula.size()) {
    const char c = formula[pos];
    if (c == '"') {
      const std::size_t close = scan_to_closing_quote(formula, pos + 1);
      const std::size_t end = close < formula.size() ? close + 1 : close;
      out.append(formula.substr(pos, end - pos));
      pos = end;
    } else if (c == ',') {
      out += dialect == Dialect::OpenFormula ? ';' : ',';
      ++pos;
    } else if (starts_identifier(c)) {
      const std::size_t end = scan_identifier_chars(formula, pos);
      const std::string_view ident = formula.substr(pos, end - pos);
      const std::string upper = ascii_upper(ident);
      const std::size_t after = skip_spaces(formula, end);
      pos = end;
      if (after < formula.size() && formula[after] == '(') {
        if (dialect == Dialect::OpenFormula && contains(kOpenFormulaPrefixed, upper)) {
          out += "COM.MICROSOFT.";
        } else if (dialect == Dialect::Ooxml && contains(kOoxmlPrefixed, upper)) {
          out += "_xlfn.";
        }
        out += upper;
      } else if (upper == "TRUE" || upper == "FALSE") {
        out += upper;
        if (dialect == Dialect::OpenFormula) out += "()";
      } else if (parse_cell_reference(ident)) {
        if (dialect == Dialect::OpenFormula) out += '[';
        append_reference(out, ident, dialect);
        // A range: the parser reads "A1 : B2" as one, whatever the spaces.
        const std::size_t colon = skip_spaces(formula, end);
        if (colon < formula.size() && formula[colon] == ':') {
          const std::size_t second = skip_spaces(formula, colon + 1);
          const std::size_t second_end = scan_identifier_chars(formula, second);
          const std::string_view last = formula.substr(second, second_end - second);
          if (second_end > second && parse_cell_reference(last)) {
            out += ':';
            append_reference(out, last, dialect);
            pos = second_end;
          }
        }
        if (dialect == Dialect::OpenFormula) out += ']';
      } else {
        out.append(ident);
      }
    } else {
      out += c;
      ++pos;
    }
  }
  return out;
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

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         ascii_upper(text.substr(0, prefix.size())) == ascii_upper(prefix);
}

}  // namespace

std::optional<std::string> openformula_from_formula(std::string_view formula) {
  return translate(formula, Dialect::OpenFormula);
}

std::optional<std::string> ooxml_from_formula(std::string_view formula) {
  return translate(formula, Dialect::Ooxml);
}

std::string formula_from_file(std::string_view formula) {
  formula = trim_white_space(formula);
  for (std::string_view prefix : {"of:", "oooc:", "msoxl:"}) {
    if (formula.starts_with(prefix)) {
      formula.remove_prefix(prefix.size());
      break;
    }
  }
  if (formula.starts_with('=')) formula.remove_prefix(1);
  std::string out = "=";
  out.reserve(formula.size() + 1);
  std::size_t pos = 0;
  while (pos < formula.size()) {
    const char c = formula[pos];
    if (c == '"') {
      // A doubled quote inside a literal is part of it, so the literal runs to a lone quote.
      std::size_t end = pos + 1;
      while (end < formula.size()) {
        if (formula[end] == '"') {
          if (end + 1 < formula.size() && formula[end + 1] == '"') {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
      out.append(formula.substr(pos, end - pos));
      pos = end;
    } else if (c == '[') {
      const auto close = formula.find(']', pos + 1);
      const std::size_t end = close == std::string_view::npos ? formula.size() : close;
      append_bracketed_reference(out, formula.substr(pos + 1, end - pos - 1));
      pos = close == std::string_view::npos ? end : end + 1;
    } else if (c == ';') {
      out += ',';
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
