/*
 * Reads an ODS package into one sheet record per table. The mimetype entry is checked first; then
 * a single ContentHandler receives the element and text events of styles.xml, if present, and of
 * content.xml. Data styles seen inside style sections are reduced to a format kind and parameter,
 * stored by name, and the cell styles that name them are mapped to those formats. Cells later look
 * up a format through their own style, their row's or their column's. Each cell's whole repeat
 * block is admitted against an ImportBudget before any copy exists; a row's cells are gathered
 * until the row ends, then copied for the row's repeat count.
 */
#include "interchange/ods/ods_reader.h"

#include <algorithm>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "interchange/import/import_limits.h"
#include "interchange/package/package_part.h"
#include "interchange/package/xml_number.h"
#include "model/cell_address.h"
#include "model/number_text.h"

namespace quillo {
namespace {

// Elements and attributes are matched by these namespace URIs together with the local name, so the
// prefixes a file chooses do not matter.
constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr std::string_view kNumberNs = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";

// These are the format kinds stored in imported cells; the default FileFormat, with kind 0, means
// no format.
constexpr std::uint8_t kKindNumber = 1;
constexpr std::uint8_t kKindCurrency = 2;
constexpr std::uint8_t kKindPercent = 3;
constexpr std::uint8_t kKindDate = 4;
constexpr std::uint8_t kKindTime = 5;

// Styles are few in real files; a flood of them is not kept.
constexpr std::size_t kMaxStyles = 65'536;

// The parameter depends on the kind: for a currency it is the currency's index, for a time 1 means
// an am/pm clock, and otherwise it is 0.
struct FileFormat {
  std::uint8_t kind = 0;
  std::uint8_t parameter = 0;
};

// A data style being read: which element it is and what its children show.
struct DataStyle {
  // The style:name that cell styles refer to through data-style-name.
  std::string name;
  // The local element name, such as "currency-style", which format() branches on.
  std::string element;
  // Text from currency-symbol and text children, which text() only extends while under 64 bytes.
  std::string symbols;
  // Stays -1 unless a number child supplies decimal-places.
  int decimals = -1;
  bool grouping = false;
  bool am_pm = false;
  // True only between the start and end of a currency-symbol or text child, so that only their
  // text reaches symbols.
  bool in_text = false;

  // The currency the symbols name; the order is the Currency enum's.
  std::optional<FileFormat> currency() const {
    // Searched in this order and the first match wins. Three-letter codes and specific symbols
    // come before "$", so text such as "AUD $" matches "AUD" and yields 6, not 0.
    static constexpr std::pair<std::string_view, std::uint8_t> kSymbols[] = {
        {"CHF", 4}, {"\u20ac", 1}, {"\u00a3", 2}, {"\u20b9", 8}, {"EUR", 1}, {"GBP", 2},
        {"INR", 8}, {"JPY", 3},    {"CNY", 7},    {"CAD", 5},    {"AUD", 6}, {"$", 0}};
    for (const auto& [symbol, currency] : kSymbols) {
      if (symbols.find(symbol) != std::string::npos) return FileFormat{kKindCurrency, currency};
    }
    // This symbol is not tied to one entry: a style with zero decimals maps it to 3, and any other
    // decimal count, including -1 when no number child was seen, maps it to 7.
    if (symbols.find("\u00a5") != std::string::npos) {
      return FileFormat{kKindCurrency, static_cast<std::uint8_t>(decimals == 0 ? 3 : 7)};
    }
    return std::nullopt;
  }

  // Our format where one matches.
  FileFormat format() const {
    // For percentage, date and time styles the element alone decides; their children matter only
    // for the am/pm flag.
    if (element == "percentage-style") return {kKindPercent, 0};
    if (element == "date-style") return {kKindDate, 0};
    if (element == "time-style") return {kKindTime, static_cast<std::uint8_t>(am_pm ? 1 : 0)};
    if (element == "currency-style") {
      // No symbol at all is the writer's default currency; ours is the first.
      if (symbols.find_first_not_of(' ') == std::string::npos) return {kKindCurrency, 0};
      // A symbol that is present but not recognised gives no format at all, rather than a default
      // currency.
      return currency().value_or(FileFormat{});
    }
    // A symbol written as the style's text ("#,##0.00 €" from some writers) is a currency too.
    if (element == "number-style") {
      // Checked before the plain-number rule, so "#,##0.00 €" becomes a currency even though it
      // also has two decimals and grouping.
      if (const auto shown = currency()) return *shown;
    }
    // Only a grouped style with exactly two decimals counts as a number format; "0.00" without
    // grouping, or "#,##0" with no decimals, gets none.
    if (element == "number-style" && decimals == 2 && grouping) return {kKindNumber, 0};
    return {};
  }
};

// Repetition counts far past the grid mean the same as the grid's size; they are capped so
// that positions never overflow.
constexpr std::uint64_t kMaxRepeat = 1ull << 32;

// Whitespace is trimmed first. Empty or non-digit text counts as 1 and zero is raised to 1. Values
// above 2^32, including ones too long for 64 bits, become kMaxRepeat. For example " 3 " gives 3,
// "0" gives 1 and "x" gives 1.
std::uint64_t repeat_count(std::string_view digits) {
  digits = trim_xml_space(digits);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 1;
  const auto value = parse_unsigned(digits);
  if (!value) return kMaxRepeat;  // too many digits for 64 bits
  return std::clamp<std::uint64_t>(*value, 1, kMaxRepeat);
}

// A missing attribute means a single element.
std::uint64_t repeat_count(const XmlAttributes& attributes, std::string_view name) {
  const auto text = attributes.get(kTableNs, name);
  return text ? repeat_count(*text) : 1;
}

// The spaces a <text:s> stands for; digits too many for 64 bits count as too many spaces.
std::uint64_t space_count(const XmlAttributes& attributes) {
  // This is not trimmed or clamped the way repeat_count is: "0" yields zero spaces, and an
  // overflowing count becomes UINT64_MAX, which takes the first branch of start_in_cell's length
  // check.
  const auto digits = attributes.get(kTextNs, "c");
  if (!digits || digits->empty() ||
      digits->find_first_not_of("0123456789") != std::string_view::npos) {
    return 1;
  }
  return parse_unsigned(*digits).value_or(UINT64_MAX);
}

// string_value is optional because a present office:string-value, even an empty one, replaces the
// cell's paragraph text, while an absent one leaves the paragraph text in use.
struct CellAttributes {
  std::string value_type;
  std::string value;
  std::string date_value;
  std::string time_value;
  std::string boolean_value;
  std::optional<std::string> string_value;
  std::string formula;
  std::string style;
};

// One handler serves both parts in turn, so data and cell styles read from styles.xml stay
// available to content.xml. Flags and depth counters record where the parser is, and sheets
// collects the finished tables.
class ContentHandler : public XmlHandler {
 public:
  explicit ContentHandler(ImportBudget& budget) : budget_(budget) {}

  // The checks run in priority order: a skipped subtree first, then the inside of a cell, then
  // style sections. A table opens a sheet only inside office:spreadsheet and when no table is
  // open. Other elements outside a table are ignored.
  void start_element(const XmlName& name, const XmlAttributes& attributes) override {
    // skip_depth_ counts the elements still open inside an ignored annotation or nested table;
    // each start deepens it and each end undoes it, so their text and cells are dropped.
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return;
    }
    if (in_cell_) {
      start_in_cell(name, attributes);
    } else if (name.is(kOfficeNs, "automatic-styles") || name.is(kOfficeNs, "styles")) {
      in_styles_ = true;
    } else if (in_styles_) {
      start_style(name, attributes);
    } else if (name.is(kOfficeNs, "spreadsheet")) {
      in_spreadsheet_ = true;
    } else if (name.is(kTableNs, "table") && in_spreadsheet_ && !in_table_) {
      start_table(attributes);
    } else if (!in_table_) {
      return;
    } else if (name.is(kTableNs, "table-column")) {
      start_column(attributes);
    } else if (name.is(kTableNs, "table-row")) {
      // Each row resets the column to 0 and reads the row's default cell style and its repeat
      // count; its cells collect in row_cells_ until the row ends.
      in_row_ = true;
      row_style_ = std::string(attributes.get(kTableNs, "default-cell-style-name").value_or(""));
      row_repeat_ = repeat_count(attributes, "number-rows-repeated");
      column_ = 0;
      row_cells_.clear();
    } else if (in_row_ &&
               (name.is(kTableNs, "table-cell") || name.is(kTableNs, "covered-table-cell"))) {
      // A covered cell also goes through start_cell and end_cell, so it takes up its columns just
      // as an ordinary cell does.
      start_cell(attributes);
    }
  }

  void end_element(const XmlName& name) override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return;
    }
    if (in_cell_) {
      // cell_depth_ counts the elements opened inside the cell, so at zero this closing tag is the
      // cell's own.
      if (cell_depth_ == 0) {
        end_cell();
      } else {
        end_in_cell(name);
      }
    } else if (in_styles_) {
      if (name.is(kOfficeNs, "automatic-styles") || name.is(kOfficeNs, "styles")) {
        in_styles_ = false;
      }
      // This also runs for the closing section tag itself; end_style ignores it because it lies
      // outside the number namespace.
      end_style(name);
    } else if (name.is(kTableNs, "table-row") && in_row_) {
      end_row();
    } else if (name.is(kTableNs, "table") && in_table_) {
      end_table();
    } else if (name.is(kOfficeNs, "spreadsheet")) {
      in_spreadsheet_ = false;
    }
  }

  void text(std::string_view text) override {
    // Style text is taken before any cell check. The 64-byte limit is tested before appending, so
    // the last chunk can carry symbols somewhat past 64 bytes.
    if (in_styles_ && data_style_ && data_style_->in_text && data_style_->symbols.size() < 64) {
      data_style_->symbols.append(text);
      return;
    }
    // Only text inside a text:p or text:h of a cell is kept; text placed directly in the cell, or
    // inside a skipped subtree, is dropped.
    if (skip_depth_ > 0 || !in_cell_ || paragraph_depth_ == 0) return;
    append(text);
  }

  std::vector<SheetRecord> sheets;

 private:
  std::string where() const { return where_at(column_); }

  ImportPlace place_at(std::uint64_t column) const { return {record_.name, column, row_}; }
  std::string where_at(std::uint64_t column) const {
    return describe_import_place(place_at(column));
  }

  // The budget sees the length the text would reach once appended; on refusal the error goes to
  // fail() and nothing is appended.
  void append(std::string_view text) {
    if (auto fits = budget_.admit_text(place_at(column_), text_.size() + text.size()); !fits) {
      fail(fits.error());
      return;
    }
    text_.append(text);
  }

  // A data style must be read before any style:style that names it, because the lookup happens
  // when style:style starts. Reading styles.xml first lets styles in content.xml use data styles
  // from styles.xml.
  void start_style(const XmlName& name, const XmlAttributes& attributes) {
    if (name.ns == kNumberNs && name.local.ends_with("-style")) {
      data_style_ = DataStyle{std::string(attributes.get(kStyleNs, "name").value_or("")),
                              std::string(name.local)};
    } else if (data_style_ && name.ns == kNumberNs) {
      if (name.local == "number") {
        // A missing or unreadable decimal-places counts as 0, and larger values are clamped to 99.
        data_style_->decimals = static_cast<int>(std::min<std::uint64_t>(
            parse_unsigned(attributes.get(kNumberNs, "decimal-places").value_or("0")).value_or(0),
            99));
        data_style_->grouping = attributes.get(kNumberNs, "grouping").value_or("") == "true";
      } else if (name.local == "am-pm") {
        data_style_->am_pm = true;
      } else if (name.local == "currency-symbol" || name.local == "text") {
        data_style_->in_text = true;
      }
    } else if (name.is(kStyleNs, "style") && cell_styles_.size() < kMaxStyles) {
      const auto data = attributes.get(kStyleNs, "data-style-name");
      const auto found = data ? data_formats_.find(std::string(*data)) : data_formats_.end();
      if (found != data_formats_.end()) {
        // A later style with the same name replaces the earlier mapping; a style whose data style
        // is unknown is not recorded.
        cell_styles_[std::string(attributes.get(kStyleNs, "name").value_or(""))] = found->second;
      }
    }
  }

  // Closing the data style stores its format under its name. Closing a currency-symbol or text
  // child stops symbol collection.
  void end_style(const XmlName& name) {
    if (!data_style_ || name.ns != kNumberNs) return;
    if (name.local.ends_with("-style")) {
      // Once kMaxStyles data styles are stored, later ones are still read but their formats are
      // not kept.
      if (data_formats_.size() < kMaxStyles)
        data_formats_[data_style_->name] = data_style_->format();
      data_style_.reset();
    } else if (name.local == "currency-symbol" || name.local == "text") {
      data_style_->in_text = false;
    }
  }

  // Columns name the style of cells that name none; only the first columns of the grid matter.
  void start_column(const XmlAttributes& attributes) {
    const auto repeat = repeat_count(attributes, "number-columns-repeated");
    const std::string style(attributes.get(kTableNs, "default-cell-style-name").value_or(""));
    // This is how many entries still fit before kImportGridColumns; the min keeps the subtraction
    // from wrapping. For example, with 3 entries held and a repeat of 2^32, kImportGridColumns - 3
    // copies are inserted.
    const auto room =
        kImportGridColumns - std::min<std::uint64_t>(column_styles_.size(), kImportGridColumns);
    column_styles_.insert(column_styles_.end(), static_cast<std::size_t>(std::min(repeat, room)),
                          style);
  }

  // The cell's own style-name wins, then the row's default cell style, then the column's. A name
  // with no known data style gives no format.
  FileFormat cell_format() const {
    std::string_view style = cell_.style;
    if (style.empty()) style = row_style_;
    if (style.empty() && column_ < column_styles_.size()) style = column_styles_[column_];
    const auto found = cell_styles_.find(std::string(style));
    return found == cell_styles_.end() ? FileFormat{} : found->second;
  }

  void start_table(const XmlAttributes& attributes) {
    // Refused at the first table too many, before empty tables pile up as sheets.
    if (auto fits = admit_another_sheet(sheets.size()); !fits) {
      fail(fits.error());
      return;
    }
    column_styles_.clear();
    in_table_ = true;
    // A table without a name gives a sheet with an empty name.
    record_ = SheetRecord{std::string(attributes.get(kTableNs, "name").value_or("")), {}};
    row_ = 0;
    // Each table calls begin_sheet before any of its cells is admitted.
    budget_.begin_sheet();
  }

  // A refused table never sets in_table_, so its closing tag takes no branch here and adds no
  // sheet.
  void end_table() {
    in_table_ = false;
    sheets.push_back(std::move(record_));
  }

  // All per-cell state is reset here; column_repeat_ falls back to 1 unless the attribute is
  // present.
  void start_cell(const XmlAttributes& attributes) {
    in_cell_ = true;
    cell_depth_ = 0;
    paragraph_depth_ = 0;
    paragraphs_ = 0;
    text_.clear();
    column_repeat_ = 1;
    // One pass over the attributes, into fields that keep their room from cell to cell.
    for (std::string* field :
         {&cell_.value_type, &cell_.value, &cell_.date_value, &cell_.time_value,
          &cell_.boolean_value, &cell_.formula, &cell_.style}) {
      field->clear();
    }
    cell_.string_value.reset();
    // Attributes in other namespaces are ignored, and date and time values are kept as text.
    for (const XmlAttribute& attribute : attributes.all()) {
      const std::string_view local = attribute.name.local;
      if (attribute.name.ns == kOfficeNs) {
        if (local == "value-type") {
          cell_.value_type = attribute.value;
        } else if (local == "value") {
          cell_.value = attribute.value;
        } else if (local == "date-value") {
          cell_.date_value = attribute.value;
        } else if (local == "time-value") {
          cell_.time_value = attribute.value;
        } else if (local == "boolean-value") {
          cell_.boolean_value = attribute.value;
        } else if (local == "string-value") {
          cell_.string_value = std::string(attribute.value);
        }
      } else if (attribute.name.ns == kTableNs) {
        if (local == "formula") {
          cell_.formula = attribute.value;
        } else if (local == "style-name") {
          cell_.style = attribute.value;
        } else if (local == "number-columns-repeated") {
          column_repeat_ = repeat_count(attribute.value);
        }
      }
    }
  }

  void start_in_cell(const XmlName& name, const XmlAttributes& attributes) {
    ++cell_depth_;
    // This element's own end comes back through skip_depth_, not end_in_cell, so cell_depth_ is
    // lowered again here to keep it balanced.
    if (name.is(kOfficeNs, "annotation") || name.is(kTableNs, "table")) {
      // Comments are not cell text; a table inside a cell is not part of the grid.
      skip_depth_ = 1;
      --cell_depth_;
      return;
    }
    if (name.ns != kTextNs) return;
    if (name.local == "p" || name.local == "h") {
      // Paragraphs after the first are joined by "\n", and a paragraph nested inside another adds
      // no separator. For example, paragraphs "a" and "b" give "a\nb".
      if (paragraph_depth_ == 0 && paragraphs_++ > 0) append("\n");
      ++paragraph_depth_;
    } else if (paragraph_depth_ > 0 && name.local == "s") {
      const auto count = space_count(attributes);
      // The count alone is checked first: added to the held length it could wrap.
      if (auto fits = count > kMaxImportTextBytes
                          ? budget_.admit_text(place_at(column_), count)
                          : budget_.admit_text(place_at(column_), text_.size() + count);
          !fits) {
        fail(fits.error());
        return;
      }
      text_.append(static_cast<std::size_t>(count), ' ');
    } else if (paragraph_depth_ > 0 && name.local == "tab") {
      // Tabs and line breaks count only inside a paragraph, as plain text does.
      append("\t");
    } else if (paragraph_depth_ > 0 && name.local == "line-break") {
      append("\n");
    }
  }

  // The paragraph depth falls only for a p or h, and never below zero.
  void end_in_cell(const XmlName& name) {
    --cell_depth_;
    if (name.ns == kTextNs && (name.local == "p" || name.local == "h") && paragraph_depth_ > 0) {
      --paragraph_depth_;
    }
  }

  // Returns nullopt only after reporting a failure; an empty SheetValue means an empty cell.
  // Numeric types read office:value, dates and times keep their ISO text, and a string takes
  // string-value if present, else the paragraph text. A missing or unknown value-type gives an
  // empty value even when paragraph text was collected.
  std::optional<SheetValue> cell_value() {
    const auto& type = cell_.value_type;
    if (type == "float" || type == "percentage" || type == "currency") {
      const auto number = parse_xml_decimal(cell_.value);
      if (!number) {
        fail(fmt::format("{}: the value \"{}\" cannot be read as a number", where(), cell_.value));
        return std::nullopt;
      }
      return SheetValue(*number);
    }
    if (type == "date") {
      // An empty date-value gives an empty cell rather than an error.
      return cell_.date_value.empty() ? SheetValue() : SheetDateTimeIso{cell_.date_value};
    }
    if (type == "time") {
      return cell_.time_value.empty() ? SheetValue() : SheetDurationIso{cell_.time_value};
    }
    if (type == "boolean") {
      // Only the exact words "true" and "false", after trimming, are accepted; for example "1" or
      // "TRUE" fails.
      const std::string_view truth = trim_xml_space(cell_.boolean_value);
      if (truth == "true") return SheetValue(true);
      if (truth == "false") return SheetValue(false);
      fail(fmt::format("{}: \"{}\" is not a truth value", where(), cell_.boolean_value));
      return std::nullopt;
    }
    if (type == "string") {
      // Moving from text_ and cell_ is possible because start_cell clears both for the next cell.
      std::string text = cell_.string_value ? std::move(*cell_.string_value) : std::move(text_);
      return text.empty() ? SheetValue() : SheetValue(std::move(text));
    }
    return SheetValue();
  }

  void end_cell() {
    in_cell_ = false;
    auto value = cell_value();
    if (!value) return;
    const FileFormat format = cell_format();
    const std::uint64_t first_column = column_;
    // The column advances even for empty cells, so blank cells keep the following cells in place.
    // The cap of 2^33 keeps the position from overflowing. For example, column_ 0 with a repeat of
    // 3 starts the next cell at 3.
    column_ = std::min(column_ + column_repeat_, kMaxRepeat * 2);
    // An empty cell with no formula stores nothing; a formula with an empty value is still stored.
    if (std::holds_alternative<std::monostate>(*value) && cell_.formula.empty()) return;
    std::string_view text;
    if (auto* string = std::get_if<std::string>(&*value)) text = *string;
    if (auto* iso = std::get_if<SheetDateTimeIso>(&*value)) text = iso->text;
    if (auto* iso = std::get_if<SheetDurationIso>(&*value)) text = iso->text;
    // These are the bytes each copy carries: the formula plus any text value.
    const std::uint64_t bytes = cell_.formula.size() + text.size();
    // The single-cell input check looks at the formula if there is one, otherwise at the text.
    const std::string_view input = cell_.formula.empty() ? text : std::string_view(cell_.formula);
    if (auto fits = ImportBudget::admit_cell_input(place_at(first_column), input); !fits) {
      fail(fits.error());
      return;
    }
    // The whole block of repeated rows and columns is admitted before any copy exists.
    if (auto admitted = budget_.admit(place_at(first_column), column_repeat_, row_repeat_, bytes);
        !admitted) {
      fail(admitted.error());
      return;
    }
    // The last copy takes the value and the formula themselves.
    for (std::uint64_t i = 0; i + 1 < column_repeat_; ++i) {
      // Every copy but the last gets its own copy of the value and formula, with the same format.
      row_cells_.push_back({static_cast<std::uint32_t>(first_column + i),
                            static_cast<std::uint32_t>(row_), *value, cell_.formula, format.kind,
                            format.parameter});
    }
    row_cells_.push_back({static_cast<std::uint32_t>(first_column + column_repeat_ - 1),
                          static_cast<std::uint32_t>(row_), std::move(*value),
                          std::move(cell_.formula), format.kind, format.parameter});
  }

  void end_row() {
    in_row_ = false;
    if (!row_cells_.empty()) {
      // Copies are read by index and not by reference, because push_back may reallocate
      // record_.cells.
      const std::size_t first = record_.cells.size();
      const std::size_t count = row_cells_.size();
      for (auto& cell : row_cells_) record_.cells.push_back(std::move(cell));
      // Repeated rows copy the first one; the budget has already admitted every copy.
      for (std::uint64_t r = 1; r < row_repeat_; ++r) {
        for (std::size_t i = 0; i < count; ++i) {
          SheetRecordCell copy = record_.cells[first + i];
          // For example, row_ 5 with a repeat of 3 adds copies at rows 6 and 7.
          copy.row = static_cast<std::uint32_t>(row_ + r);
          record_.cells.push_back(std::move(copy));
        }
      }
    }
    // The row advances even for an empty row, so repeated blank rows push later rows down; the cap
    // keeps it from overflowing.
    row_ = std::min(row_ + row_repeat_, kMaxRepeat * 2);
  }

  ImportBudget& budget_;
  bool in_styles_ = false;
  std::optional<DataStyle> data_style_;
  // Maps a data style name to its format.
  std::map<std::string, FileFormat> data_formats_;
  // Maps a style:style name to the format of its data style.
  std::map<std::string, FileFormat> cell_styles_;
  // The default cell style name of each column of the current table, in column order.
  std::vector<std::string> column_styles_;
  std::string row_style_;
  int skip_depth_ = 0;
  bool in_spreadsheet_ = false;
  bool in_table_ = false;
  bool in_row_ = false;
  bool in_cell_ = false;
  int cell_depth_ = 0;
  int paragraph_depth_ = 0;
  int paragraphs_ = 0;
  std::uint64_t row_ = 0;
  std::uint64_t row_repeat_ = 1;
  std::uint64_t column_ = 0;
  std::uint64_t column_repeat_ = 1;
  CellAttributes cell_;
  std::string text_;
  SheetRecord record_;
  std::vector<SheetRecordCell> row_cells_;
};

// Both the spreadsheet type and its template type are accepted.
constexpr std::string_view kSpreadsheetTypes[] = {
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.oasis.opendocument.spreadsheet-template"};

// The mimetype entry is streamed and refused beyond 128 bytes, then compared exactly, so any extra
// byte, such as a trailing newline, is refused.
std::expected<void, std::string> check_mimetype(ZipReader& package) {
  if (!package.contains("mimetype")) {
    return std::unexpected(
        std::string("the file is not an OpenDocument package: it has no mimetype entry"));
  }
  std::string type;
  auto read =
      package.stream("mimetype", [&](std::string_view chunk) -> std::expected<void, std::string> {
        if (type.size() + chunk.size() > 128) {
          return std::unexpected(std::string("the mimetype entry is not that of a spreadsheet"));
        }
        type.append(chunk);
        return {};
      });
  if (!read) return read;
  if (std::find(std::begin(kSpreadsheetTypes), std::end(kSpreadsheetTypes), type) ==
      std::end(kSpreadsheetTypes)) {
    return std::unexpected(fmt::format(
        "the package has mimetype \"{}\", not that of an OpenDocument spreadsheet", type));
  }
  return {};
}

}  // namespace

// The budget is labelled "ODS". styles.xml is read before content.xml with the same handler, so
// cells can use data styles defined only in styles.xml.
std::expected<std::vector<SheetRecord>, std::string> read_ods(ZipReader& package) {
  if (auto checked = check_mimetype(package); !checked) return std::unexpected(checked.error());
  ImportBudget budget("ODS");
  ContentHandler handler(budget);
  // Writers keep some data styles with the common styles, and cells of content.xml name them.
  if (package.contains("styles.xml")) {
    if (auto read = read_xml_part(package, "styles.xml", handler); !read) {
      return std::unexpected(read.error());
    }
  }
  if (auto read = read_xml_part(package, "content.xml", handler); !read) {
    return std::unexpected(read.error());
  }
  return std::move(handler.sheets);
}

}  // namespace quillo
