/*
 * Checks a QuilloAction against the current Document before it is applied. validate_quillo_action
 * visits the variant with Validator, which routes each alternative to a check that returns an
 * empty ActionCheck on acceptance or an unexpected ActionError holding a refusal message. Each
 * check stops at its first failure, so the message reported names the first rule broken in that
 * check's order. Target sheets must resolve by identity in the document, and new identities must
 * be UUID text not yet present. Texts are screened for blankness, length, control characters and
 * malformed UTF-8, and sheet anchors are resolved by sheet_anchor_position.
 */
#include "actions/action_validation.h"

#include <string>
#include <unordered_set>
#include <vector>

#include <uuid/uuid.h>

#include "doc/doc_sheets.h"
#include "model/cell_address.h"
#include "model/number_format.h"
#include "model/unicode.h"
#include "model/utf8.h"

namespace quillo {

using zarn::actions::ActionError;
using zarn::crdt::Document;

namespace {

// A value-initialised ActionCheck, which every check returns as acceptance.
ActionCheck ok() {
  return {};
}

// Wrapped in std::unexpected so it converts into any std::expected with ActionError as its error
// type. That covers both ActionCheck and sheet_anchor_position's expected position.
std::unexpected<ActionError> refuse(std::string_view message) {
  return std::unexpected(action_error(message));
}

std::unexpected<ActionError> refuse(RefusalReason reason) {
  return std::unexpected(action_error(reason));
}

// Covers the C0 range, DEL, and the C1 range.
bool is_control(char32_t code) {
  return code <= 0x1F || (code >= 0x7F && code <= 0x9F);
}

// Malformed UTF-8 counts as a control character: such a text is never shown or stored.
bool has_control_character(std::string_view text) {
  // Walks the text one decoded code point at a time, advancing pos by each character's byte
  // length. The first undecodable byte sequence returns true.
  for (std::size_t pos = 0; pos < text.size();) {
    const auto decoded = utf8_decode(text, pos);
    if (!decoded || is_control(decoded->code)) return true;
    pos += decoded->length;
  }
  return false;
}

// Marks and embeddings that reorder the text around them: in a sheet name they make a tab show
// another name than it holds ("x1teehS" for a name that reads otherwise), so they count as
// control characters there.
bool is_bidi_control(char32_t code) {
  // The left-to-right and right-to-left marks, the embedding and override controls, and the
  // isolate controls.
  return code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

bool has_bidi_control(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto decoded = utf8_decode(text, pos);
    // As in has_control_character, undecodable UTF-8 also counts as a hit.
    if (!decoded || is_bidi_control(decoded->code)) return true;
    pos += decoded->length;
  }
  return false;
}

// Empty text and whitespace-only text are both blank.
bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

// Bounds are exclusive, so valid columns run from 0 to kGridColumns - 1.
bool in_grid(std::uint32_t col, std::uint32_t row) {
  return col < kGridColumns && row < kGridRows;
}

// Column in the high 32 bits and row in the low 32, so each pair gets a distinct key. For example,
// col 2 and row 5 give 8589934597.
std::uint64_t coord_key(std::uint32_t col, std::uint32_t row) {
  return std::uint64_t{col} << 32 | row;
}

// Order of checks: sheet identity once, then for each cell the running count, bounds, input size,
// format, and finally duplicate coordinates.
ActionCheck validate_set_cells(const Document& doc, const QuilloAction::SetCells& action) {
  if (auto identity = check_sheet_identity(doc, action.sheet_id); !identity) return identity;
  std::unordered_set<std::uint64_t> seen;
  std::size_t count = 0;
  for (const auto& cell : action.cells) {
    // The count is incremented before the comparison, so the refusal comes at entry
    // kMaxCellsPerAction + 1.
    if (++count > kMaxCellsPerAction) return refuse(RefusalReason::TooManyCells);
    if (!in_grid(cell.col, cell.row)) return refuse("cell coordinate is outside the workbook grid");
    if (!cell_input_fits(cell.raw)) return refuse("cell input is too large");
    if (cell.fmt && !is_valid_cell_format(*cell.fmt)) return refuse("cell format is invalid");
    // insert reports false in .second when the key was already present, which marks a repeated
    // cell.
    if (!seen.insert(coord_key(cell.col, cell.row)).second) {
      return refuse("the same cell appears more than once in one action");
    }
  }
  return ok();
}

// Same as validate_set_cells, except there is no input text to size and every format is required.
ActionCheck validate_set_formats(const Document& doc, const QuilloAction::SetFormats& action) {
  if (auto identity = check_sheet_identity(doc, action.sheet_id); !identity) return identity;
  std::unordered_set<std::uint64_t> seen;
  std::size_t count = 0;
  for (const auto& cell : action.cells) {
    if (++count > kMaxCellsPerAction) return refuse(RefusalReason::TooManyCells);
    if (!in_grid(cell.col, cell.row)) return refuse("cell coordinate is outside the workbook grid");
    if (!is_valid_cell_format(cell.fmt)) return refuse("cell format is invalid");
    if (!seen.insert(coord_key(cell.col, cell.row)).second) {
      return refuse("the same cell appears more than once in one action");
    }
  }
  return ok();
}

ActionCheck validate_import(const Document& doc, const QuilloAction::ImportSheets& action) {
  // An empty import is refused, as is one with more than kMaxImportSheets sheets.
  if (action.sheets.empty() || action.sheets.size() > kMaxImportSheets) {
    return refuse("an import must contain between one and 64 sheets");
  }
  // Views into the action's own strings, which outlive this function's use of them.
  std::unordered_set<std::string_view> identities;
  // Running totals across every sheet of the import, not per sheet.
  std::size_t cells = 0;
  std::size_t bytes = 0;
  for (const auto& sheet : action.sheets) {
    if (!is_valid_sheet_name(sheet.name)) {
      return refuse("imported sheet name is empty, too long, or contains control characters");
    }
    if (auto fresh = check_new_sheet_identity(doc, sheet.sheet_id); !fresh) return fresh;
    if (!identities.insert(sheet.sheet_id).second)
      return refuse("an import reuses a sheet identity");
    std::unordered_set<std::uint64_t> seen;
    // Cells in strictly row-major order, as imports give them, cannot repeat: the set is filled
    // only once that order breaks.
    bool ordered = true;
    // Row in the high half, so comparing keys orders cells by row and then by column. For example,
    // (col 3, row 1) sorts before (col 0, row 2).
    const auto row_major = [](const CellWrite& cell) {
      return std::uint64_t{cell.row} << 32 | cell.col;
    };
    for (std::size_t i = 0; i < sheet.cells.size(); ++i) {
      const CellWrite& cell = sheet.cells[i];
      ++cells;
      bytes += cell.raw.size();
      if (cells > kMaxImportCells) return refuse("an import has too many populated cells");
      if (bytes > kMaxImportInputBytes) return refuse("imported cell input is too large");
      if (!in_grid(cell.col, cell.row) || !cell_input_fits(cell.raw)) {
        return refuse("imported cell is outside the workbook bounds");
      }
      if (cell.fmt && !is_valid_cell_format(*cell.fmt)) {
        return refuse("imported cell format is invalid");
      }
      if (ordered) {
        // A key strictly greater than its predecessor cannot repeat an earlier one, so the set is
        // skipped. At the first break, all earlier cells (unique, since they rose strictly) are
        // loaded and the current cell is checked. For example, with (0,0), (1,0), (0,0), the third
        // entry breaks the order, both earlier cells are loaded, and inserting (0,0) fails.
        if (i == 0 || row_major(sheet.cells[i - 1]) < row_major(cell)) continue;
        ordered = false;
        seen.reserve(sheet.cells.size());
        for (std::size_t j = 0; j < i; ++j) {
          seen.insert(coord_key(sheet.cells[j].col, sheet.cells[j].row));
        }
      }
      if (!seen.insert(coord_key(cell.col, cell.row)).second) {
        return refuse("an imported sheet contains the same cell more than once");
      }
    }
  }
  return ok();
}

ActionCheck validate_sheet_name(std::string_view name) {
  if (!is_valid_sheet_name(name)) {
    return refuse("sheet name is empty, too long, or contains control characters");
  }
  return ok();
}

// Identity first, then the variant's own condition with one message.
ActionCheck identity_then(const Document& doc, std::string_view sheet_id, bool valid,
                          std::string_view message) {
  if (auto identity = check_sheet_identity(doc, sheet_id); !identity) return identity;
  if (!valid) return refuse(message);
  return ok();
}

// One overload per Action alternative. std::visit needs every alternative covered, so a new
// alternative without an overload does not compile.
struct Validator {
  const Document& doc;

  ActionCheck operator()(const QuilloAction::ImportSheets& a) const {
    return validate_import(doc, a);
  }
  ActionCheck operator()(const QuilloAction::SetCell& a) const {
    return validate_cell_write(doc, a.sheet_id, a.col, a.row, a.raw, a.fmt);
  }
  ActionCheck operator()(const QuilloAction::SetFormat& a) const {
    // An empty input always fits, so only the format and the location are tested.
    return validate_cell_write(doc, a.sheet_id, a.col, a.row, {}, a.fmt);
  }
  ActionCheck operator()(const QuilloAction::SetCells& a) const {
    return validate_set_cells(doc, a);
  }
  ActionCheck operator()(const QuilloAction::SetFormats& a) const {
    return validate_set_formats(doc, a);
  }
  ActionCheck operator()(const QuilloAction::AddSheet& a) const {
    if (auto name = validate_sheet_name(a.name); !name) return name;
    return check_new_sheet_identity(doc, a.new_sheet_id);
  }
  ActionCheck operator()(const QuilloAction::InsertSheet& a) const {
    if (auto name = validate_sheet_name(a.name); !name) return name;
    if (auto fresh = check_new_sheet_identity(doc, a.new_sheet_id); !fresh) return fresh;
    // With no moved sheet, every existing sheet is an anchor candidate.
    return check_sheet_anchor(doc, a.before_sheet_id, a.after_sheet_id, std::nullopt);
  }
  ActionCheck operator()(const QuilloAction::DeleteSheet& a) const {
    return check_sheet_identity(doc, a.sheet_id);
  }
  ActionCheck operator()(const QuilloAction::RenameSheet& a) const {
    if (auto name = validate_sheet_name(a.name); !name) return name;
    return check_sheet_identity(doc, a.sheet_id);
  }
  ActionCheck operator()(const QuilloAction::MoveSheet& a) const {
    if (auto identity = check_sheet_identity(doc, a.sheet_id); !identity) return identity;
    // The moved sheet's own identity is passed so that it is taken out of the list before the
    // anchors are matched.
    return check_sheet_anchor(doc, a.before_sheet_id, a.after_sheet_id, a.sheet_id);
  }
  ActionCheck operator()(const QuilloAction::DuplicateSheet& a) const {
    if (auto identity = check_sheet_identity(doc, a.sheet_id); !identity) return identity;
    return check_new_sheet_identity(doc, a.new_sheet_id);
  }
  ActionCheck operator()(const QuilloAction::SetSheetColor& a) const {
    // An absent colour (clearing it) always passes the colour test.
    return identity_then(doc, a.sheet_id, !a.color || *a.color < kSheetColorCount,
                         "sheet color is invalid");
  }
  ActionCheck operator()(const QuilloAction::InsertRow& a) const {
    return identity_then(doc, a.sheet_id, a.at <= kGridRows - 2,
                         "row insertion position is outside the workbook grid");
  }
  ActionCheck operator()(const QuilloAction::DeleteRow& a) const {
    return identity_then(doc, a.sheet_id, a.at < kGridRows, "row is outside the workbook grid");
  }
  ActionCheck operator()(const QuilloAction::InsertColumn& a) const {
    return identity_then(doc, a.sheet_id, a.at <= kGridColumns - 2,
                         "column insertion position is outside the workbook grid");
  }
  ActionCheck operator()(const QuilloAction::DeleteColumn& a) const {
    return identity_then(doc, a.sheet_id, a.at < kGridColumns,
                         "column is outside the workbook grid");
  }
  ActionCheck operator()(const QuilloAction::SetDocSettings&) const { return ok(); }
  ActionCheck operator()(const QuilloAction::PutChart& a) const {
    // Every field test runs here, even when the identity check that follows will refuse.
    const bool valid =
        is_uuid_text(a.chart_id) && !is_blank(a.title) && a.title.size() <= kMaxChartTitleBytes &&
        (a.kind == "column" || a.kind == "line") && range_in_grid(a.c0, a.r0, a.c1, a.r1);
    return identity_then(doc, a.sheet_id, valid, "chart payload is invalid");
  }
  ActionCheck operator()(const QuilloAction::DeleteChart& a) const {
    return identity_then(doc, a.sheet_id, is_uuid_text(a.chart_id), "chart identity is invalid");
  }
  ActionCheck operator()(const QuilloAction::PutComment& a) const {
    const bool valid = is_uuid_text(a.comment_id) && range_in_grid(a.c0, a.r0, a.c1, a.r1) &&
                       is_valid_comment_text(a.author) && is_valid_comment_text(a.body);
    return identity_then(doc, a.sheet_id, valid, "comment payload is invalid");
  }
  ActionCheck operator()(const QuilloAction::ReplyComment& a) const {
    const bool valid = is_uuid_text(a.comment_id) && is_uuid_text(a.reply_id) &&
                       is_valid_comment_text(a.author) && is_valid_comment_text(a.body);
    return identity_then(doc, a.sheet_id, valid, "comment reply payload is invalid");
  }
  ActionCheck operator()(const QuilloAction::EditComment& a) const {
    const bool valid = is_uuid_text(a.comment_id) && is_valid_comment_text(a.body);
    return identity_then(doc, a.sheet_id, valid, "comment edit payload is invalid");
  }
  ActionCheck operator()(const QuilloAction::DeleteComment& a) const {
    return identity_then(doc, a.sheet_id, is_uuid_text(a.comment_id),
                         "comment identity is invalid");
  }
  ActionCheck operator()(const QuilloAction::SetCommentResolved& a) const {
    return identity_then(doc, a.sheet_id, is_uuid_text(a.comment_id),
                         "comment identity is invalid");
  }
};

}  // namespace

// Builds a refused ActionError, copying the message into an owned string.
ActionError action_error(std::string_view message) {
  return ActionError::refused(std::string(message));
}

// The reason is reported through its text from refusal_reason_text.
ActionError action_error(RefusalReason reason) {
  return action_error(refusal_reason_text(reason));
}

// The limit counts UTF-8 characters, not bytes. Malformed UTF-8 fails through
// has_control_character.
bool is_valid_sheet_name(std::string_view name) {
  return !is_blank(name) && !has_control_character(name) && !has_bidi_control(name) &&
         utf8_char_count(name) <= kMaxSheetNameChars;
}

// Unlike sheet names, the limit is in bytes and bidi marks are not screened.
bool is_valid_comment_text(std::string_view text) {
  return !is_blank(text) && text.size() <= kMaxCommentBytes && !has_control_character(text);
}

bool is_valid_cell_format(std::string_view text) {
  return is_canonical_number_format_key(text);
}

bool is_uuid_text(std::string_view text) {
  // The parser reads a C string: a text of another length, or with a NUL inside, is no UUID.
  if (text.size() != 36 || text.find('\0') != std::string_view::npos) return false;
  // The copy supplies the terminating NUL that uuid_parse reads up to.
  const std::string terminated(text);
  uuid_t parsed;
  // uuid_parse returns 0 when the text parses as a UUID.
  return uuid_parse(terminated.c_str(), parsed) == 0;
}

ActionCheck check_sheet_identity(const Document& doc, std::string_view sheet_id) {
  // An empty identity is refused before any document lookup.
  if (sheet_id.empty()) return refuse("sheet identity is missing");
  if (!doc_resolve_sheet_identity(doc, sheet_id)) {
    return refuse("sheet target no longer matches its identity");
  }
  return ok();
}

ActionCheck check_new_sheet_identity(const Document& doc, std::string_view identity) {
  if (!is_uuid_text(identity)) return refuse("new sheet identity is not a UUID");
  if (doc_resolve_sheet_identity(doc, identity)) return refuse("new sheet identity already exists");
  return ok();
}

std::expected<std::size_t, ActionError> sheet_anchor_position(
    const Document& doc, const std::optional<std::string>& before,
    const std::optional<std::string>& after, const std::optional<std::string>& moved) {
  // One slot per list entry, so that a position here is a position in the list once the moved
  // sheet is taken out; entries without an identity keep their slot.
  const std::size_t count = doc_lookup_sheet_count(doc);
  // A moved identity that does not resolve leaves moved_index empty, so no entry is skipped.
  const auto moved_index = moved ? doc_resolve_sheet_identity(doc, *moved) : std::nullopt;
  std::vector<std::optional<std::string>> others;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != moved_index) others.push_back(doc_sheet_identity(doc, i));
  }
  const auto position_of = [&](const std::string& id) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < others.size(); ++i) {
      if (others[i] == id) return i;
    }
    return std::nullopt;
  };
  if (before && after) {
    const auto at = position_of(*before);
    // Both anchors must be adjacent, with after directly before before. For example, with others
    // [A, B, C], before = C and after = B gives position 2.
    if (at && *at >= 1 && others[*at - 1] == *after) return *at;
  } else if (before) {
    // Taking before's slot pushes that sheet one place right.
    if (const auto at = position_of(*before)) return *at;
  } else if (after) {
    // For example, after = C in [A, B, C] gives position 3, the end.
    if (const auto at = position_of(*after)) return *at + 1;
  } else if (others.empty()) {
    // Without anchors, only an empty list is accepted. Moving the only sheet therefore yields 0.
    return 0;
  }
  return refuse("sheet insertion anchor no longer matches");
}

ActionCheck check_sheet_anchor(const Document& doc, const std::optional<std::string>& before,
                               const std::optional<std::string>& after,
                               const std::optional<std::string>& moved) {
  if (auto position = sheet_anchor_position(doc, before, after, moved); !position) {
    return std::unexpected(std::move(position.error()));
  }
  return ok();
}

bool cell_input_fits(std::string_view input) {
  // Byte length bounds character count, so a short input is accepted without decoding.
  if (input.size() <= kMaxCellInputChars) return true;
  // UTF-8 uses at most four bytes per character, so longer inputs cannot fit and are refused
  // without counting. For example, an input of 3 * kMaxCellInputChars bytes made only of
  // three-byte characters holds exactly kMaxCellInputChars characters and fits.
  return input.size() <= 4 * kMaxCellInputChars && utf8_char_count(input) <= kMaxCellInputChars;
}

ActionCheck validate_cell_write(const Document& doc, std::string_view sheet_id, std::uint32_t col,
                                std::uint32_t row, std::string_view input,
                                const std::optional<std::string>& format) {
  // Identity is checked first, so a stale sheet is reported before any cell problem.
  if (auto identity = check_sheet_identity(doc, sheet_id); !identity) return identity;
  if (!in_grid(col, row)) return refuse("cell coordinate is outside the workbook grid");
  if (!cell_input_fits(input)) return refuse("cell input is too large");
  if (format && !is_valid_cell_format(*format)) return refuse("cell format is invalid");
  return ok();
}

ActionCheck validate_quillo_action(const QuilloAction& action, const Document& doc) {
  // Each call builds a fresh Validator that holds only a reference to doc.
  return std::visit(Validator{doc}, action.value);
}

}  // namespace quillo
