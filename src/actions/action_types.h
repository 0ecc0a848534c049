/*
 * Each QuilloAction and QuilloOperation holds exactly one std::variant alternative, and index()
 * and variant_name() report which one. The name comes from a parallel array indexed by the variant
 * index, so each kVariantNames array must list its names in the same order as its Value
 * alternatives. Every struct defaults its equality, so two actions compare equal exactly when they
 * hold the same alternative with equal fields. Edits aimed at a sheet carry both a positional
 * number and an identity string. The batch and import forms reuse CellWrite and FormatWrite.
 */
#pragma once
// Edits of the workbook (QuilloAction) and requests outside it (QuilloOperation): plain values
// of texts and numbers that own everything they hold. Variants and fields are in declaration
// order; that order is the wire order of their JSON forms.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/chart_kind.h"
#include "model/currency.h"
#include "model/number_format.h"

namespace quillo {

// One cell of a batch or an import. Validation refuses a coordinate outside the grid, input that
// fails cell_input_fits, a format that is not a canonical number format key, and the same
// coordinate twice in one batch or imported sheet.
struct CellWrite {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::string raw;
  std::optional<std::string> fmt;  // absent leaves the cell's format alone
  friend bool operator==(const CellWrite&, const CellWrite&) = default;
};

// Unlike CellWrite, the format is required, and SetFormats validation checks every entry's format.
struct FormatWrite {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::string fmt;
  friend bool operator==(const FormatWrite&, const FormatWrite&) = default;
};

// sheet_id must be UUID text that is not yet in the document. No two sheets of one import may
// share it either, since neither is in the document when the import is checked.
struct ImportedSheet {
  std::string name;
  std::string sheet_id;
  std::vector<CellWrite> cells;
  friend bool operator==(const ImportedSheet&, const ImportedSheet&) = default;
};

// "column" or "line".
std::string_view chart_kind_name(ChartKind kind);

namespace action {

// `sheet`, `idx`, `at` of InsertSheet, `from` and `to` record positions as the shell saw them;
// sheets are found again by their identities.
struct ImportSheets {
  std::vector<ImportedSheet> sheets;
  friend bool operator==(const ImportSheets&, const ImportSheets&) = default;
};
// Validated through validate_cell_write: identity, grid bounds, input size, then the optional
// format.
struct SetCell {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::string raw;
  std::optional<std::string> fmt;
  friend bool operator==(const SetCell&, const SetCell&) = default;
};
// Validated like SetCell with an empty input, so only identity, bounds and the format can refuse
// it.
struct SetFormat {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  std::string fmt;
  friend bool operator==(const SetFormat&, const SetFormat&) = default;
};
// At most kMaxCellsPerAction entries, and each coordinate may appear once.
struct SetCells {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::vector<CellWrite> cells;
  friend bool operator==(const SetCells&, const SetCells&) = default;
};
struct SetFormats {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::vector<FormatWrite> cells;
  friend bool operator==(const SetFormats&, const SetFormats&) = default;
};
// new_sheet_id must be UUID text that does not resolve in the document. The name is checked first.
struct AddSheet {
  std::string name;
  std::string new_sheet_id;
  friend bool operator==(const AddSheet&, const AddSheet&) = default;
};
// Anchors are resolved by sheet_anchor_position against every existing sheet. With both anchors,
// after must sit directly before before. With neither, the workbook must have no sheets.
struct InsertSheet {
  std::uint64_t at = 0;
  std::optional<std::string> before_sheet_id;
  std::optional<std::string> after_sheet_id;
  std::string name;
  std::string new_sheet_id;
  friend bool operator==(const InsertSheet&, const InsertSheet&) = default;
};
struct DeleteSheet {
  std::uint64_t idx = 0;
  std::string sheet_id;
  friend bool operator==(const DeleteSheet&, const DeleteSheet&) = default;
};
struct RenameSheet {
  std::uint64_t idx = 0;
  std::string sheet_id;
  std::string name;
  friend bool operator==(const RenameSheet&, const RenameSheet&) = default;
};
// The anchors are looked up in the sheet list with this sheet removed, so an anchor naming the
// moved sheet itself never matches.
struct MoveSheet {
  std::uint64_t from = 0;
  std::string sheet_id;
  std::uint64_t to = 0;
  std::optional<std::string> before_sheet_id;
  std::optional<std::string> after_sheet_id;
  friend bool operator==(const MoveSheet&, const MoveSheet&) = default;
};
struct DuplicateSheet {
  std::uint64_t idx = 0;
  std::string sheet_id;
  std::string new_sheet_id;
  friend bool operator==(const DuplicateSheet&, const DuplicateSheet&) = default;
};
// A present colour must be below kSheetColorCount.
struct SetSheetColor {
  std::uint64_t idx = 0;
  std::string sheet_id;
  std::optional<std::uint32_t> color;  // absent removes the colour
  friend bool operator==(const SetSheetColor&, const SetSheetColor&) = default;
};
// The four row and column edits share one shape.
struct InsertRow {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  // Insertion accepts at up to kGridRows - 2 (kGridColumns - 2 for columns). Deletion accepts any
  // at below kGridRows (kGridColumns).
  std::uint32_t at = 0;
  friend bool operator==(const InsertRow&, const InsertRow&) = default;
};
struct DeleteRow {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::uint32_t at = 0;
  friend bool operator==(const DeleteRow&, const DeleteRow&) = default;
};
struct InsertColumn {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::uint32_t at = 0;
  friend bool operator==(const InsertColumn&, const InsertColumn&) = default;
};
struct DeleteColumn {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::uint32_t at = 0;
  friend bool operator==(const DeleteColumn&, const DeleteColumn&) = default;
};
// An absent choice means the locale's value applies.
struct SetDocSettings {
  std::optional<Currency> currency;
  std::optional<DateStyle> date_format;
  std::optional<TimeStyle> time_format;
  friend bool operator==(const SetDocSettings&, const SetDocSettings&) = default;
};
// Refused unless chart_id is UUID text, the title is non-blank and at most kMaxChartTitleBytes,
// kind is one of the two names, and the c0..c1, r0..r1 range passes range_in_grid.
struct PutChart {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::string chart_id;
  std::string title;
  // Any other text is refused by validation.
  std::string kind;  // "column" or "line" when the program builds it
  std::uint32_t c0 = 0;
  std::uint32_t r0 = 0;
  std::uint32_t c1 = 0;
  std::uint32_t r1 = 0;
  friend bool operator==(const PutChart&, const PutChart&) = default;
};
struct DeleteChart {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::string chart_id;
  friend bool operator==(const DeleteChart&, const DeleteChart&) = default;
};
// comment_id must be UUID text. author and body must be non-blank, at most kMaxCommentBytes, and
// free of control characters and malformed UTF-8.
struct PutComment {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::string comment_id;
  std::uint32_t c0 = 0;
  std::uint32_t r0 = 0;
  std::uint32_t c1 = 0;
  std::uint32_t r1 = 0;
  std::string author;
  std::string body;
  friend bool operator==(const PutComment&, const PutComment&) = default;
};
struct ReplyComment {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::string comment_id;  // the thread answered
  // Must be UUID text, like the thread's comment_id.
  std::string reply_id;
  std::string author;
  std::string body;
  friend bool operator==(const ReplyComment&, const ReplyComment&) = default;
};
struct EditComment {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::string comment_id;
  std::string body;
  friend bool operator==(const EditComment&, const EditComment&) = default;
};
struct DeleteComment {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::string comment_id;
  friend bool operator==(const DeleteComment&, const DeleteComment&) = default;
};
// Only the sheet identity and the UUID form of comment_id are checked; resolved is not.
struct SetCommentResolved {
  std::uint64_t sheet = 0;
  std::string sheet_id;
  std::string comment_id;
  bool resolved = false;
  friend bool operator==(const SetCommentResolved&, const SetCommentResolved&) = default;
};

}  // namespace action

class QuilloAction {
 public:
  using ImportSheets = action::ImportSheets;
  using SetCell = action::SetCell;
  using SetFormat = action::SetFormat;
  using SetCells = action::SetCells;
  using SetFormats = action::SetFormats;
  using AddSheet = action::AddSheet;
  using InsertSheet = action::InsertSheet;
  using DeleteSheet = action::DeleteSheet;
  using RenameSheet = action::RenameSheet;
  using MoveSheet = action::MoveSheet;
  using DuplicateSheet = action::DuplicateSheet;
  using SetSheetColor = action::SetSheetColor;
  using InsertRow = action::InsertRow;
  using DeleteRow = action::DeleteRow;
  using InsertColumn = action::InsertColumn;
  using DeleteColumn = action::DeleteColumn;
  using SetDocSettings = action::SetDocSettings;
  using PutChart = action::PutChart;
  using DeleteChart = action::DeleteChart;
  using PutComment = action::PutComment;
  using ReplyComment = action::ReplyComment;
  using EditComment = action::EditComment;
  using DeleteComment = action::DeleteComment;
  using SetCommentResolved = action::SetCommentResolved;

  using Value =
      std::variant<ImportSheets, SetCell, SetFormat, SetCells, SetFormats, AddSheet, InsertSheet,
                   DeleteSheet, RenameSheet, MoveSheet, DuplicateSheet, SetSheetColor, InsertRow,
                   DeleteRow, InsertColumn, DeleteColumn, SetDocSettings, PutChart, DeleteChart,
                   PutComment, ReplyComment, EditComment, DeleteComment, SetCommentResolved>;

  // variant_name indexes this array with value.index(). For example, a SetCells value has index 3
  // and yields "SetCells". Reordering Value without reordering this array mislabels actions.
  static constexpr std::array<std::string_view, 24> kVariantNames = {
      "ImportSheets",   "SetCell",        "SetFormat",     "SetCells",          "SetFormats",
      "AddSheet",       "InsertSheet",    "DeleteSheet",   "RenameSheet",       "MoveSheet",
      "DuplicateSheet", "SetSheetColor",  "InsertRow",     "DeleteRow",         "InsertColumn",
      "DeleteColumn",   "SetDocSettings", "PutChart",      "DeleteChart",       "PutComment",
      "ReplyComment",   "EditComment",    "DeleteComment", "SetCommentResolved"};

  // Implicit so that any alternative can be passed where a QuilloAction is expected. The
  // constraint limits it to types Value itself can be built from.
  template <class Variant>
  requires std::is_constructible_v<Value, Variant&&> QuilloAction(Variant&& v)
      : value(std::forward<Variant>(v)) {}  // NOLINT: implicit by design

  std::size_t index() const { return value.index(); }
  std::string_view variant_name() const { return kVariantNames[value.index()]; }

  // Returns null when the value holds a different alternative.
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }

  friend bool operator==(const QuilloAction&, const QuilloAction&) = default;

  // Public, so callers can std::visit it directly, as validation does.
  Value value;
};

namespace operation {

// An absent path means the user picks the file in the system file chooser.
struct ImportCsv {
  std::optional<std::string> path;
  friend bool operator==(const ImportCsv&, const ImportCsv&) = default;
};
struct ImportXlsx {
  std::optional<std::string> path;
  friend bool operator==(const ImportXlsx&, const ImportXlsx&) = default;
};
struct ImportOds {
  std::optional<std::string> path;
  friend bool operator==(const ImportOds&, const ImportOds&) = default;
};
struct ExportCsv {
  std::optional<std::string> path;
  friend bool operator==(const ExportCsv&, const ExportCsv&) = default;
};
struct ExportXlsx {
  std::optional<std::string> path;
  friend bool operator==(const ExportXlsx&, const ExportXlsx&) = default;
};
struct ExportOds {
  std::optional<std::string> path;
  friend bool operator==(const ExportOds&, const ExportOds&) = default;
};
struct OpenCommandPalette {
  friend bool operator==(const OpenCommandPalette&, const OpenCommandPalette&) = default;
};
struct GoToCell {
  std::string reference;  // as typed
  friend bool operator==(const GoToCell&, const GoToCell&) = default;
};
struct ToggleFormulaView {
  friend bool operator==(const ToggleFormulaView&, const ToggleFormulaView&) = default;
};
struct RevealSheet {
  std::string sheet_id;
  friend bool operator==(const RevealSheet&, const RevealSheet&) = default;
};
struct RevealCell {
  std::string sheet_id;
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  friend bool operator==(const RevealCell&, const RevealCell&) = default;
};

}  // namespace operation

// Same shape as QuilloAction for requests outside the workbook. kVariantNames must follow the
// order of Value's 11 alternatives.
class QuilloOperation {
 public:
  using ImportCsv = operation::ImportCsv;
  using ImportXlsx = operation::ImportXlsx;
  using ImportOds = operation::ImportOds;
  using ExportCsv = operation::ExportCsv;
  using ExportXlsx = operation::ExportXlsx;
  using ExportOds = operation::ExportOds;
  using OpenCommandPalette = operation::OpenCommandPalette;
  using GoToCell = operation::GoToCell;
  using ToggleFormulaView = operation::ToggleFormulaView;
  using RevealSheet = operation::RevealSheet;
  using RevealCell = operation::RevealCell;

  using Value =
      std::variant<ImportCsv, ImportXlsx, ImportOds, ExportCsv, ExportXlsx, ExportOds,
                   OpenCommandPalette, GoToCell, ToggleFormulaView, RevealSheet, RevealCell>;

  // For example, index 7 is GoToCell. The array is indexed by value.index() in variant_name.
  static constexpr std::array<std::string_view, 11> kVariantNames = {
      "ImportCsv",         "ImportXlsx",  "ImportOds",          "ExportCsv",
      "ExportXlsx",        "ExportOds",   "OpenCommandPalette", "GoToCell",
      "ToggleFormulaView", "RevealSheet", "RevealCell"};

  // Implicit, and constrained the same way as QuilloAction's constructor.
  template <class Variant>
  requires std::is_constructible_v<Value, Variant&&> QuilloOperation(Variant&& v)
      : value(std::forward<Variant>(v)) {}  // NOLINT: implicit by design

  std::size_t index() const { return value.index(); }
  std::string_view variant_name() const { return kVariantNames[value.index()]; }

  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }

  friend bool operator==(const QuilloOperation&, const QuilloOperation&) = default;

  Value value;
};

}  // namespace quillo
