#pragma once
// Comparing our evaluated sheets with what a peer program reads in the same file, cell by cell,
// against a table of the differences that are known and why.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/csv/csv.h"
#include "interchange/records/sheet_grid.h"
#include "model/cell_address.h"

namespace quillo::testing {

// How a documented row excuses a difference.
enum class Rule {
  // The cells differ in any way (value, type, presence, shown text), or the whole file or sheet
  // when `cells` is "*".
  Differs,
  // A number of ours that the peer has only to 15 significant digits: theirs is a number of at
  // most 15 significant digits within half a unit of our 15th digit. Nothing else is excused.
  FifteenDigits,
  // Two numbers apart by at most 1e-14 of ours: arithmetic a few units in the last place away.
  LastDigits,
  // A text of ours that reads as a number or a truth value, which the peer holds as that value.
  TextReadsAsValue,
  // The peer names the one sheet of a CSV file after the whole file name, extension included.
  SheetNamedAfterFile,
};

// A cell, a range of cells, a sheet or a file that a peer reads differently from us, and why.
struct Documented {
  const char* file;   // the input file's name, or "*"
  const char* peer;   // "libreoffice", "gnumeric" or "*"
  const char* leg;    // "import" (the file itself), "xlsx", "ods", "csv" (our export of it), "*"
  const char* sheet;  // a sheet name or "*"
  const char* cells;  // an address, a range "A1:B2" or "*"
  Rule rule;
  const char* cause;
};

// Where a comparison stands: which file, which peer, which leg.
struct Comparing {
  std::string file;
  std::string peer;
  std::string leg;
};

class PeerComparison {
 public:
  explicit PeerComparison(std::span<const Documented> table) : table_(table) {}

  // A documented row of `rule` that covers the place (no cell: only rows for the whole sheet);
  // the row counts as used.
  bool documented(const Comparing& at, Rule rule, const std::string& sheet,
                  const std::optional<CellCoord>& cell) const;

  // Compares our sheets with the peer's reading (read_cells.py's JSON). Sheets pair by name;
  // `named_after_file` is the name a CSV file's only sheet takes in a peer. `shown` holds the
  // peer's shown text of each sheet, by sheet name, where it is known.
  void compare(const Comparing& at, std::span<const ExportSnapshot> ours,
               const nlohmann::json& theirs,
               const std::map<std::string, std::vector<CsvField>>& shown = {},
               const std::optional<std::string>& named_after_file = std::nullopt);

  void add(std::string difference) { differences_.push_back(std::move(difference)); }
  const std::vector<std::string>& differences() const { return differences_; }
  std::size_t compared_values() const { return compared_values_; }
  std::size_t compared_texts() const { return compared_texts_; }
  // The positions in the table of the rows that excused something.
  const std::set<std::size_t>& used_rows() const { return used_rows_; }

 private:
  void compare_sheet(const Comparing& at, const ExportSnapshot& sheet, nlohmann::json theirs,
                     const std::vector<CsvField>* shown);

  std::span<const Documented> table_;
  std::vector<std::string> differences_;
  std::size_t compared_values_ = 0;
  std::size_t compared_texts_ = 0;
  mutable std::set<std::size_t> used_rows_;
};

// Our evaluated cell in the reader script's terms: {"type": "n|s|b|e", "value": ...}.
nlohmann::json our_value(const GridCell& cell);

// The text our cell shows in its number format.
std::string our_shown_text(const GridCell& cell);

// Whether the peer shows a cell of the number format `code` as we show our cell: texts, truth
// values and errors always; a number when its format is ours, and for General only while our
// ten decimals and the peer's 15 significant digits write the same digits.
bool shown_alike(const GridCell& ours, std::string_view code);

// Whether `rule` excuses the difference of the two values (Rule::Differs excuses any).
bool excused(Rule rule, const nlohmann::json& ours, const nlohmann::json& theirs);

}  // namespace quillo::testing
