#pragma once
// Every check an action passes before it may write: its own limits, then the document it is
// applied to. The first failing check refuses the whole action with one fixed message.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "actions/action_types.h"
#include "actions/refusal_reason.h"
#include "runtime/actions/action_error.h"
#include "runtime/crdt/document.h"

namespace quillo {

using ActionCheck = std::expected<void, zarn::actions::ActionError>;

// Whether a cell input is within kMaxCellInputChars characters.
bool cell_input_fits(std::string_view input);

inline constexpr std::size_t kMaxCellsPerAction = 16384;
// Characters of one cell input, as the peers count them; a character takes at most 4 bytes.
inline constexpr std::size_t kMaxCellInputChars = 32768;
inline constexpr std::size_t kMaxImportSheets = 64;
inline constexpr std::size_t kMaxImportCells = 65536;
inline constexpr std::size_t kMaxImportInputBytes = 8388608;
inline constexpr std::size_t kMaxSheetNameChars = 100;
inline constexpr std::size_t kMaxCommentBytes = 4096;
inline constexpr std::size_t kMaxChartTitleBytes = 4096;
inline constexpr std::uint32_t kSheetColorCount = 6;

// The refusal of an action.
zarn::actions::ActionError action_error(std::string_view message);
zarn::actions::ActionError action_error(RefusalReason reason);

// Not blank after trimming, at most 100 characters, no control character.
bool is_valid_sheet_name(std::string_view name);
// Not blank after trimming, at most 4096 bytes, no control character.
bool is_valid_comment_text(std::string_view text);
// Only the canonical stored texts of number formats.
bool is_valid_cell_format(std::string_view text);
// Any UUID the platform's parser accepts.
bool is_uuid_text(std::string_view text);

ActionCheck check_sheet_identity(const zarn::crdt::Document& doc, std::string_view sheet_id);
ActionCheck check_new_sheet_identity(const zarn::crdt::Document& doc, std::string_view identity);
// Where the anchors place a new or moved sheet: the position of "before", else one past "after",
// else 0 (only when there are no other sheets), counted without the moved sheet.
std::expected<std::size_t, zarn::actions::ActionError> sheet_anchor_position(
    const zarn::crdt::Document& doc, const std::optional<std::string>& before,
    const std::optional<std::string>& after, const std::optional<std::string>& moved);
// Whether the anchors still describe a place among the sheets (the moved sheet left out).
ActionCheck check_sheet_anchor(const zarn::crdt::Document& doc,
                               const std::optional<std::string>& before,
                               const std::optional<std::string>& after,
                               const std::optional<std::string>& moved);
ActionCheck validate_cell_write(const zarn::crdt::Document& doc, std::string_view sheet_id,
                                std::uint32_t col, std::uint32_t row, std::string_view input,
                                const std::optional<std::string>& format);

// All checks of the action against the document; never writes.
ActionCheck validate_quillo_action(const QuilloAction& action, const zarn::crdt::Document& doc);

}  // namespace quillo
