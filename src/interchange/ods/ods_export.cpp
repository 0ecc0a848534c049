/*
 * Writes sheet snapshots as an OpenDocument spreadsheet, first as bytes in memory and then to a
 * file. ods_package checks that each snapshot fits a dense export, builds the manifest and
 * content.xml, and zips them behind an uncompressed mimetype entry, each entry stamped with the
 * same fixed time. content.xml is one string built by appending: a namespace head, automatic
 * styles that declare one data style and one cell style per listed currency plus percent, date,
 * time and number, then one table per snapshot. Tables are dense: every row and column position is
 * written, and empty positions become empty cells. append_cell picks each cell's value type from
 * its formula, text flag, parsed number and format kind.
 */
#include "interchange/ods/ods_export.h"

#include <zip.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

#include "interchange/dialect/formula_dialect.h"
#include "interchange/export/export_limit.h"
#include "interchange/export/file_output.h"
#include "interchange/export/unique_sheet_names.h"
#include "interchange/package/xml_safe_text.h"
#include "interchange/records/export_format.h"
#include "interchange/records/sheet_record.h"
#include "interchange/xlsx/xlsx_export.h"
#include "model/cell_value.h"
#include "model/currency.h"
#include "model/display_text.h"
#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {

namespace {

// OpenDocument packages keep this as the first entry and store it uncompressed; ods_package adds
// it first with ZIP_CM_STORE.
constexpr std::string_view kMimetype = "application/vnd.oasis.opendocument.spreadsheet";

// Format kind bytes as carried by GridCell::kind. append_cell maps Currency, Percent, Date, Time
// and Number to cell styles. A finite number of any other kind, including General or Boolean, is
// written as a float with no style.
constexpr std::uint8_t kKindNumber = 1;
constexpr std::uint8_t kKindCurrency = 2;
constexpr std::uint8_t kKindPercent = 3;
constexpr std::uint8_t kKindDate = 4;
constexpr std::uint8_t kKindTime = 5;
constexpr std::uint8_t kKindBoolean = 6;
constexpr std::uint8_t kKindText = 7;

// 1980-01-01 00:00:00, the earliest time a ZIP entry can carry.
constexpr zip_uint16_t kDosEpochTime = 0;
constexpr zip_uint16_t kDosEpochDate = (0 << 9) | (1 << 5) | 1;

constexpr std::string_view kContentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content"
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\""
    " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\""
    " office:version=\"1.2\">";

// One currency data style. Its code names both the data style ce<code> and the cell style co<code>
// that append_automatic_styles writes.
struct CurrencyStyle {
  std::string_view code;
  std::string_view symbol;   // before the number; empty for none
  std::string_view trailer;  // number:text after the number; empty for none
  // Written as the single character '0' + decimals, so it has to stay between 0 and 9.
  int decimals;
};

// The data styles in the order they are written.
constexpr CurrencyStyle kCurrencyStyles[] = {
    {"USD", "$", "", 2}, {"EUR", "", " €", 2}, {"GBP", "£", "", 2},
    {"JPY", "¥", "", 0}, {"CNY", "¥", "", 2},  {"CHF", "", " CHF", 2},
    {"INR", "₹", "", 2}, {"CAD", "$", "", 2},  {"AUD", "$", "", 2},
};

// Each data style is declared before the cell style that points at it through
// style:data-style-name. The two prefixes pair them up: coEUR refers to ceEUR, and coPct refers to
// cePct. A currency cell's style name comes from currency_code, so any currency that can reach
// append_cell needs a row in kCurrencyStyles.
void append_automatic_styles(std::string& out) {
  out += "<office:automatic-styles>";
  for (const auto& s : kCurrencyStyles) {
    out += "<number:currency-style style:name=\"ce";
    out += s.code;
    out += "\">";
    if (!s.symbol.empty()) {
      out += "<number:currency-symbol>";
      out += s.symbol;
      out += "</number:currency-symbol>";
    }
    out += "<number:number number:decimal-places=\"";
    // This gives '2' for 2 decimals and '0' for JPY's 0.
    out += static_cast<char>('0' + s.decimals);
    out += "\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>";
    if (!s.trailer.empty()) {
      out += "<number:text>";
      out += s.trailer;
      out += "</number:text>";
    }
    out += "</number:currency-style>";
  }
  out +=
      "<number:percentage-style style:name=\"cePct\"><number:number number:decimal-places=\"2\""
      " number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>"
      "<number:date-style style:name=\"ceDate\"><number:year number:style=\"long\"/>"
      "<number:text>-</number:text><number:month number:style=\"long\"/>"
      "<number:text>-</number:text><number:day number:style=\"long\"/></number:date-style>"
      "<number:time-style style:name=\"ceTime\"><number:hours number:style=\"long\"/>"
      "<number:text>:</number:text><number:minutes number:style=\"long\"/></number:time-style>"
      "<number:number-style style:name=\"ceNum\"><number:number number:decimal-places=\"2\""
      " number:min-integer-digits=\"1\" number:grouping=\"true\"/></number:number-style>";
  // Writes the cell style co<suffix>, which uses data style ce<suffix>. append_cell names only
  // these cell styles.
  const auto cell_style = [&out](std::string_view suffix) {
    out += "<style:style style:name=\"co";
    out += suffix;
    out += "\" style:family=\"table-cell\" style:data-style-name=\"ce";
    out += suffix;
    out += "\"/>";
  };
  for (const auto& s : kCurrencyStyles) cell_style(s.code);
  cell_style("Pct");
  cell_style("Date");
  cell_style("Time");
  cell_style("Num");
  out += "</office:automatic-styles>";
}

// Escapes the XML-safe form of the text. A double quote is escaped only inside attributes, because
// element text cannot be ended by one. Apostrophes are left as they are, since every attribute
// written here is delimited by double quotes.
void append_escaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : xml_safe_text(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default:
        out += c;
    }
  }
}

// formula_attribute is either empty or a complete table:formula attribute with its leading space,
// so it is placed straight after the element name.
void append_string_cell(std::string& out, std::string_view formula_attribute,
                        std::string_view text) {
  out += "<table:table-cell";
  out += formula_attribute;
  out += " office:value-type=\"string\"><text:p>";
  append_escaped(out, text, false);
  out += "</text:p></table:table-cell>";
}

// Takes the first case that matches: a formula that has no OpenFormula form, a text value, a
// finite number whose kind is not Text, a boolean, a formula with an error result, and finally a
// plain string. The order matters. A Text-kind cell holding "12" has to skip the number case, and
// a formula whose result is "TRUE" only reaches the boolean case after failing to parse as a
// number.
void append_cell(std::string& out, const GridCell& cell) {
  std::string formula_attribute;
  if (cell.formula) {
    const auto formula = openformula_from_formula(*cell.formula);
    // Peers would show an error for a formula they cannot read; its text is what was typed.
    if (!formula) return append_string_cell(out, "", *cell.formula);
    formula_attribute = " table:formula=\"";
    append_escaped(formula_attribute, *formula, true);
    formula_attribute += '"';
  }
  // A text is a string whatever it looks like; so is a formula's text result.
  if (cell.text_value) return append_string_cell(out, formula_attribute, cell.text);
  const auto number = parse_decimal(cell.text);
  // "inf" and "nan" have no office:value form; they are written as the strings they are.
  if (number && std::isfinite(*number) && cell.kind != kKindText) {
    std::string_view value_type = "float";
    std::string style;
    if (cell.kind == kKindCurrency) {
      // A parameter past the end of kAllCurrencies falls back to USD rather than indexing out of
      // range.
      const Currency currency =
          cell.parameter < kAllCurrencies.size() ? kAllCurrencies[cell.parameter] : Currency::USD;
      style = " table:style-name=\"co";
      style += currency_code(currency);
      style += '"';
      value_type = "currency";
    } else if (cell.kind == kKindPercent) {
      style = " table:style-name=\"coPct\"";
      value_type = "percentage";
    } else if (cell.kind == kKindDate) {
      style = " table:style-name=\"coDate\"";
    } else if (cell.kind == kKindTime) {
      style = " table:style-name=\"coTime\"";
    } else if (cell.kind == kKindNumber) {
      style = " table:style-name=\"coNum\"";
    }
    out += "<table:table-cell";
    out += style;
    out += formula_attribute;
    out += " office:value-type=\"";
    out += value_type;
    out += "\" office:value=\"";
    // office:value carries the number at full precision; the text:p below carries only what the
    // cell displays.
    out += ods_plain_number(*number);
    out += "\"><text:p>";
    append_escaped(out,
                   format_cell_value(CellValue::number(*number),
                                     number_format_from_bytes(cell.kind, cell.parameter)),
                   false);
    out += "</text:p></table:table-cell>";
    return;
  }
  // A formula's truth value is one whatever format its cell has.
  const bool formula_truth = cell.formula && (cell.text == "TRUE" || cell.text == "FALSE");
  if (cell.kind == kKindBoolean || formula_truth) {
    // The comparison ignores case, so "True" counts as true. Any other text, including an empty
    // one, is written as false.
    const bool truth = ascii_lower(cell.text) == "true";
    out += "<table:table-cell";
    out += formula_attribute;
    out += truth ? " office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE"
                 : " office:value-type=\"boolean\" office:boolean-value=\"false\"><text:p>FALSE";
    out += "</text:p></table:table-cell>";
    return;
  }
  if (cell.formula && sheet_error_from_text(cell.text)) {
    // Typed as an error where a peer knows the extension; a string with the error's text to the
    // others, which is what they write themselves.
    out += "<table:table-cell";
    out += formula_attribute;
    out += " office:value-type=\"string\" calcext:value-type=\"error\"><text:p>";
    append_escaped(out, cell.text, false);
    out += "</text:p></table:table-cell>";
    return;
  }
  append_string_cell(out, formula_attribute, cell.text);
}

// Walks the row_count by column_count rectangle while `next` only moves forward. For this to work,
// cells() must be sorted row-major with no duplicate positions and all of them inside the
// rectangle; otherwise a cell is never matched.
void append_table(std::string& out, const ExportSnapshot& snapshot, std::string_view name) {
  out += "<table:table table:name=\"";
  append_escaped(out, name, true);
  out += "\"><table:table-column table:number-columns-repeated=\"";
  // At least one column is declared, even for a sheet with no columns.
  out += integer_text(std::uint64_t{std::max<std::uint32_t>(snapshot.column_count(), 1)});
  out += "\"/>";
  const auto cells = snapshot.cells();
  std::size_t next = 0;
  for (std::uint32_t row = 0; row < snapshot.row_count(); ++row) {
    out += "<table:table-row>";
    for (std::uint32_t column = 0; column < snapshot.column_count(); ++column) {
      if (next < cells.size() && cells[next].row == row && cells[next].column == column) {
        append_cell(out, cells[next].cell);
        ++next;
      } else {
        out += "<table:table-cell/>";
      }
    }
    out += "</table:table-row>";
  }
  out += "</table:table>";
}

std::string zip_error_text(zip_error_t* error) {
  return zip_error_strerror(error);
}

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// zip_discard drops the archive without writing it, so any early return from ods_package leaves no
// partial package behind.
struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;

// The buffer source is created with freep 0, so it does not own `data`, and the data is only read
// when zip_close runs. In ods_package the strings outlive that call. If zip_file_add fails, the
// source still belongs to us and is freed; once it succeeds, the archive owns it.
std::expected<void, std::string> add_entry(zip_t* archive, const char* name, std::string_view data,
                                           zip_int32_t method) {
  zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
  if (source == nullptr) return std::unexpected(zip_error_text(zip_get_error(archive)));
  const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_GUESS);
  if (index < 0) {
    zip_source_free(source);
    return std::unexpected(zip_error_text(zip_get_error(archive)));
  }
  const auto i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, i, method, 0) != 0 ||
      zip_file_set_dostime(archive, i, kDosEpochTime, kDosEpochDate, 0) != 0) {
    return std::unexpected(zip_error_text(zip_get_error(archive)));
  }
  return {};
}

// Reads back the archive that zip_close wrote into the in-memory source.
std::expected<std::string, std::string> source_bytes(zip_source_t* source) {
  // Copies the source in 64 KiB chunks until a read returns 0. The source is closed on both the
  // error path and the success path.
  if (zip_source_open(source) != 0)
    return std::unexpected(zip_error_text(zip_source_error(source)));
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const zip_int64_t n = zip_source_read(source, buffer, sizeof buffer);
    if (n < 0) {
      std::string error = zip_error_text(zip_source_error(source));
      zip_source_close(source);
      return std::unexpected(std::move(error));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  zip_source_close(source);
  return bytes;
}

}  // namespace

std::string ods_escape_text(std::string_view text) {
  std::string out;
  append_escaped(out, text, false);
  return out;
}

std::string ods_escape_attribute(std::string_view text) {
  std::string out;
  append_escaped(out, text, true);
  return out;
}

std::string ods_plain_number(double x) {
  // Without a precision, fixed notation gives the fewest digits that read back as x.
  char buffer[400];
  // Fixed notation never switches to an exponent: 1e21 is written as 1000000000000000000000, and
  // 0.5 as 0.5.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string ods_manifest_xml() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
         " manifest:version=\"1.2\">\n"
         " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\""
         " manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
         " <manifest:file-entry manifest:full-path=\"content.xml\" "
         "manifest:media-type=\"text/xml\"/>\n"
         "</manifest:manifest>";
}

std::string ods_content_xml(std::span<const ExportSnapshot> snapshots) {
  std::string out(kContentHead);
  append_automatic_styles(out);
  out += "<office:body><office:spreadsheet>";
  // names is indexed in step with snapshots, so names[i] is the table name written for
  // snapshots[i].
  const auto names = unique_sheet_names(snapshots, std::string::npos);
  for (std::size_t i = 0; i < snapshots.size(); ++i) append_table(out, snapshots[i], names[i]);
  out += "</office:spreadsheet></office:body></office:document-content>";
  return out;
}

std::expected<std::string, std::string> ods_package(std::span<const ExportSnapshot> snapshots) {
  // Every snapshot is checked before any XML is built, so an oversized sheet is refused before the
  // content string exists.
  for (const auto& snapshot : snapshots) {
    if (auto fits = check_dense_export_area(snapshot, "ODS"); !fits) {
      return std::unexpected(std::move(fits.error()));
    }
  }
  const std::string manifest = ods_manifest_xml();
  const std::string content = ods_content_xml(snapshots);

  zip_error_t error;
  zip_error_init(&error);
  // A growable in-memory source that starts empty; zip_close writes the finished archive into it.
  SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) {
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    return std::unexpected(std::move(text));
  }
  // The archive takes one reference to the buffer; ours keeps it alive after zip_close.
  zip_source_keep(buffer.get());
  ArchivePtr archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    zip_source_free(buffer.get());  // the reference the archive did not take
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    return std::unexpected(std::move(text));
  }
  zip_error_fini(&error);

  const struct {
    const char* name;
    std::string_view data;
    zip_int32_t method;
  } entries[] = {
      {"mimetype", kMimetype, ZIP_CM_STORE},
      {"META-INF/manifest.xml", manifest, ZIP_CM_DEFLATE},
      {"content.xml", content, ZIP_CM_DEFLATE},
  };
  // Entries are added in the order of the table, which puts mimetype first.
  for (const auto& entry : entries) {
    if (auto added = add_entry(archive.get(), entry.name, entry.data, entry.method); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  // If closing fails, the archive is still ours, and ArchivePtr discards it on return.
  if (zip_close(archive.get()) != 0) {
    return std::unexpected(zip_error_text(zip_get_error(archive.get())));
  }
  archive.release();  // zip_close freed it
  // Our kept reference is what keeps the buffer alive here; SourcePtr releases it when the
  // function returns.
  return source_bytes(buffer.get());
}

std::expected<void, std::string> write_ods(const std::filesystem::path& destination,
                                           std::span<const ExportSnapshot> snapshots) {
  // Only a fully built package reaches write_file_bytes; any failure while building returns before
  // the destination is touched.
  auto package = ods_package(snapshots);
  if (!package) return std::unexpected(std::move(package.error()));
  return write_file_bytes(destination, *package);
}

}  // namespace quillo
