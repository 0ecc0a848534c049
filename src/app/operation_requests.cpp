// Operations the host asks for outside the document: imports and exports under the operation
// lifecycle, the command palette, going to a cell, the formula view and reveals.

#include <fmt/format.h>

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "actions/typed_dispatch.h"
#include "app/app.h"
#include "app/command_palette_commands.h"
#include "app/menu_commands.h"
#include "app/sheet_commands.h"
#include "doc/doc_sheets.h"
#include "model/cell_address.h"
#include "model/unicode.h"

namespace quillo {
namespace {

namespace ops = zarn::ui::operation;
using zarn::actions::OperationKind;

bool is_interchange(const QuilloOperation& operation) {
  // Alternatives at variant index 5 or below are treated as imports and exports. The rest are view
  // operations.
  return operation.index() <= 5;
}

OperationKind expected_kind(const QuilloOperation& operation) {
  return is_interchange(operation) ? OperationKind::Effect : OperationKind::View;
}

// Gives nullopt when the kinds agree. Otherwise it gives a message naming both the given and the
// expected kind.
std::optional<std::string> kind_mismatch(OperationKind given, const QuilloOperation& operation) {
  const OperationKind expected = expected_kind(operation);
  if (given == expected) return std::nullopt;
  return fmt::format("operation kind {} does not match quillo operation kind {}",
                     zarn::actions::operation_kind_name(given),
                     zarn::actions::operation_kind_name(expected));
}

}  // namespace

// Only the text before the first ':' or space is used. Example: " b2:c4 " gives "b2", which
// selects B2 and shows "Jumped to B2". With neither character present, the min is npos and substr
// keeps the whole string.
void QuilloApp::go_to_cell(Document& doc, std::string_view reference) {
  const std::string_view trimmed = trim_white_space(reference);
  const std::string_view part =
      trim_white_space(trimmed.substr(0, std::min(trimmed.find(':'), trimmed.find(' '))));
  const auto cell = parse_cell_reference(part);
  if (!cell) {
    // An unreadable reference leaves the selection and any open editor as they are.
    status_.show(fmt::format("'{}' is not a valid cell reference", trimmed));
    return;
  }
  // Moving drops the editor, so what was typed is written first; a refused edit stays open.
  if (!commit_open_edit(doc)) return;
  grid_.select_cell(cell->col, cell->row);
  apply(CommandOutcome::done());
  status_.show(fmt::format("Jumped to {}", ascii_upper(part)));
}

// Returns true once the operation is handled, including kinds that match no branch below. An
// import or export here only opens its chooser; one that names a path must go through
// begin_quillo_operation, which queues it.
std::expected<bool, std::string> QuilloApp::run_decoded_operation(
    Document& doc, const QuilloOperation& operation) {
  if (is_interchange(operation)) {
    const auto request = interchange_request(operation);
    if (request->path)
      return std::unexpected(std::string("direct spreadsheet I/O requires lifecycle dispatch"));
    auto opened = run(doc,
                      request->direction == InterchangeDirection::Import ? pick_import_file
                                                                         : pick_export_destination,
                      request->format);
    // The chooser's refusal, such as another import or export still in the way, becomes this
    // call's error.
    if (opened.refusal) return std::unexpected(std::move(*opened.refusal));
    return true;
  }
  if (operation.get_if<QuilloOperation::OpenCommandPalette>()) {
    run(doc, open_command_palette);
  } else if (const auto* go = operation.get_if<QuilloOperation::GoToCell>()) {
    go_to_cell(doc, go->reference);
  } else if (operation.get_if<QuilloOperation::ToggleFormulaView>()) {
    run(doc, toggle_formula_view);
  } else if (const auto* sheet = operation.get_if<QuilloOperation::RevealSheet>()) {
    const auto& sheets = projection_.projected_sheets();
    // The sheet is checked now but revealed on the next frame, where carry_out_pending_reveal
    // resolves its identity again.
    if (std::ranges::none_of(sheets,
                             [&](const auto& s) { return s.identity == sheet->sheet_id; })) {
      return std::unexpected(std::string("sheet no longer exists"));
    }
    operations_.reveal_next_frame(*sheet);
  } else if (const auto* cell = operation.get_if<QuilloOperation::RevealCell>()) {
    const auto& sheets = projection_.projected_sheets();
    const auto found = std::ranges::find_if(sheets, [&](const auto& s) {
      return s.identity == cell->sheet_id &&
             projected_sheet_has_cell(s, CellCoord{cell->col, cell->row});
    });
    if (found == sheets.end()) return std::unexpected(std::string("cell no longer exists"));
    operations_.reveal_next_frame(*cell);
  }
  return true;
}

// False means not Quillo's to run: document-kind operations and foreign types. A payload that
// fails to decode, or a kind that doesn't match, becomes an error.
std::expected<bool, std::string> QuilloApp::run_quillo_operation(
    OperationKind kind, std::string_view type, std::span<const std::uint8_t> payload,
    Document& doc) {
  if (kind == OperationKind::Document) return false;
  auto decoded = decode_quillo_operation(type, payload);
  if (std::holds_alternative<ForeignOperation>(decoded)) return false;
  if (auto* error = std::get_if<std::string>(&decoded)) return std::unexpected(std::move(*error));
  const auto& operation = std::get<QuilloOperation>(decoded);
  if (auto mismatch = kind_mismatch(kind, operation)) return std::unexpected(std::move(*mismatch));
  return run_decoded_operation(doc, operation);
}

// Like run_quillo_operation, but an import or export can stay pending under `id`. It is refused
// first while the lifecycle or the interchange is busy.
ops::BeginOutcome QuilloApp::begin_quillo_operation(OperationKind kind, std::string_view type,
                                                    std::span<const std::uint8_t> payload,
                                                    ops::OperationId id, Document& doc) {
  auto decoded = decode_quillo_operation(type, payload);
  if (std::holds_alternative<ForeignOperation>(decoded)) return ops::NotHandled{};
  if (auto* error = std::get_if<std::string>(&decoded)) return ops::Refused{std::move(*error)};
  auto& operation = std::get<QuilloOperation>(decoded);
  if (auto mismatch = kind_mismatch(kind, operation)) return ops::Refused{std::move(*mismatch)};
  const bool io = is_interchange(operation);
  if (io) {
    if (auto refusal = interchange_refusal(operations_, interchange_)) {
      return ops::Refused{std::move(*refusal)};
    }
    if (interchange_request(operation)->path) {
      // An operation with a path is queued for the next frame to start through
      // start_queued_interchange.
      operations_.queue(id, std::move(operation));
      return ops::Pending{};
    }
  }
  auto ran = run_decoded_operation(doc, operation);
  if (!ran) return ops::Refused{std::move(ran.error())};
  if (!*ran) return ops::NotHandled{};
  // Only an import or export waits on its chooser; a view operation is done at once.
  if (io && interchange_.chooser_open()) {
    interchange_.claim_chooser_for_lifecycle();
    operations_.await(id);
    return ops::Pending{};
  }
  return ops::Done{};
}

std::optional<ops::OperationOutcome> QuilloApp::take_operation_result(ops::OperationId id,
                                                                      bool cancel) {
  // Cancel takes effect only while `id` is queued or awaited. Otherwise take runs as usual and may
  // record a confirmation.
  if (cancel && operations_.cancellable(id)) {
    interchange_.cancel_pending();
    status_.show("Spreadsheet operation cancelled");
    operations_.cancel_by_host(id,
                               "spreadsheet operation cancelled before it changed data or files");
  }
  return operations_.take(id);
}

// Maps the expected result onto the runtime's outcomes: error to Failed, true to Done, false to
// NotHandled.
ops::RunOutcome QuilloApp::run_operation(const ops::Invocation& invocation,
                                         zarn::ui::state::State& state) {
  auto ran =
      run_quillo_operation(invocation.kind, invocation.type, invocation.payload, state.doc());
  if (!ran) return ops::Failed{std::move(ran.error())};
  if (*ran) return ops::Done{};
  return ops::NotHandled{};
}

std::expected<bool, std::string> QuilloApp::try_run_operation(const ops::Invocation& invocation,
                                                              zarn::ui::state::State& state) {
  // Gives the raw result, leaving the caller to tell an error from not-handled.
  return run_quillo_operation(invocation.kind, invocation.type, invocation.payload, state.doc());
}

ops::BeginOutcome QuilloApp::begin_operation(const ops::Invocation& invocation, ops::OperationId id,
                                             zarn::ui::state::State& state) {
  return begin_quillo_operation(invocation.kind, invocation.type, invocation.payload, id,
                                state.doc());
}

void QuilloApp::carry_out_pending_reveal(Document& doc) {
  // The reveal is taken, so it runs at most once, even when it fails below.
  const auto reveal = operations_.take_pending_reveal();
  if (!reveal) return;
  const auto [sheet_id, col, row] = std::visit(
      [](const auto& r) -> std::tuple<std::string, std::uint32_t, std::uint32_t> {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, QuilloOperation::RevealCell>) {
          return {r.sheet_id, r.col, r.row};
        } else {
          // Revealing a sheet selects its first cell, A1.
          return {r.sheet_id, 0, 0};
        }
      },
      *reveal);
  // The sheet may have been removed since the reveal was accepted, so its identity is resolved
  // again here.
  const auto index = doc_resolve_sheet_identity(doc, sheet_id);
  if (!index) {
    status_.show("That sheet no longer exists");
    return;
  }
  // Leaving the cell drops the editor, so what was typed is written first.
  if (!commit_open_edit(doc)) return;
  run(doc, switch_to_sheet, *index);
  grid_.select_cell(col, row);
  apply(CommandOutcome::done());
  const auto& names = projection_.sheet_names();
  // If the index is past the projected names, the status shows an empty sheet name instead of
  // reading out of range.
  status_.show(fmt::format("Went to {}!{}", *index < names.size() ? names[*index] : std::string(),
                           format_cell_address(col, row)));
}

}  // namespace quillo
