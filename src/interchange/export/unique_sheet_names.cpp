/*
 * Turns sheet names into names the XLSX and ODS writers accept. Each character a sheet name may
 * not hold becomes an underscore, and malformed UTF-8 becomes U+FFFD. unique_sheet_names builds on
 * collect_sanitized_sheet_name: it also fills in a default, trims the length and adds a " (n)"
 * suffix. It keeps one set of lower-cased names across the whole export.
 */
#include "interchange/export/unique_sheet_names.h"

#include <set>

#include "interchange/package/xml_safe_text.h"
#include "model/number_text.h"
#include "model/unicode.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;

char32_t sanitize_xlsx_sheet_name_char(char32_t c) {
  switch (c) {
    case U'[':
    case U']':
    case U':':
    case U'*':
    case U'?':
    case U'/':
    case U'\\':
      return U'_';
    default:
      return c;
  }
}

std::string collect_sanitized_sheet_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    const auto decoded = utf8::decode(name, pos);
    if (!decoded) {  // malformed byte: the writer needs UTF-8, so stand in U+FFFD
      utf8::append(out, U'\uFFFD');
      // Only one byte is skipped, so decoding resumes at the very next byte.
      ++pos;
      continue;
    }
    utf8::append(out, sanitize_xlsx_sheet_name_char(decoded->code));
    pos += decoded->length;
  }
  return out;
}

std::vector<std::string> unique_sheet_names(std::span<const ExportSnapshot> snapshots,
                                            std::size_t max_chars) {
  std::vector<std::string> names;
  std::set<std::string> taken;  // lower-case forms
  for (const auto& snapshot : snapshots) {
    // The name passes through xml_safe_text before sanitising, so the length cut and the
    // uniqueness check see the text that is written.
    std::string base = collect_sanitized_sheet_name(xml_safe_text(snapshot.name));
    if (base.empty()) base = "Sheet";
    // Both formats refuse an apostrophe at either end, as it quotes names in references.
    if (base.starts_with('\'')) base.front() = '_';
    if (base.ends_with('\'')) base.back() = '_';
    // max_chars counts characters through utf8::substr, not bytes; with std::string::npos the
    // whole name is kept.
    base = std::string(utf8::substr(base, 0, max_chars));
    std::string name = base;
    // Names are compared lower-cased. With "Data" taken, "DATA" becomes "DATA (2)", or "DATA (3)"
    // if that is taken too; each try rebuilds from base, so suffixes never stack.
    for (std::uint64_t n = 2; taken.contains(to_lower_full(name)); ++n) {
      const std::string suffix = " (" + integer_text(n) + ")";
      const std::size_t suffix_chars = utf8::char_count(suffix);
      // The suffix is kept whole and the base is shortened. With max_chars 31 and " (2)" of 4
      // characters, base keeps 27; if the suffix alone reaches max_chars, the base is dropped
      // entirely.
      const std::size_t keep = suffix_chars < max_chars ? max_chars - suffix_chars : 0;
      name = std::string(utf8::substr(base, 0, keep)) + suffix;
    }
    // The chosen form is recorded, suffixed names included, so every later sheet is checked
    // against it.
    taken.insert(to_lower_full(name));
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace quillo
