#pragma once
// The action specs the workbook offers and their handlers: each handler turns the caller's
// arguments into an encoded QuilloAction ("quillo.action") or QuilloOperation
// ("quillo.operation"). Handlers never touch the document and never fail: a value that cannot
// be encoded becomes the "{}" payload, which the decoders refuse.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "actions/action_types.h"
#include "runtime/actions/action_error.h"
#include "runtime/actions/action_spec.h"
#include "runtime/actions/encoded_action.h"

namespace quillo {

using zarn::actions::ActionSpec;
using zarn::actions::EncodedAction;
using zarn::actions::InputDescriptor;
using zarn::actions::OperationKind;

// ---- Encoding with the "{}" fallback ---------------------------------------------------------

EncodedAction empty_quillo_action_payload();
EncodedAction encode_quillo_action_payload(const QuilloAction& action);
EncodedAction encode_quillo_operation_payload(const QuilloOperation& operation);

// ---- Handlers --------------------------------------------------------------------------------

// Variant 0 ImportCsv, 1 ImportXlsx, 2 ImportOds, 3 ExportCsv, 4 ExportXlsx, anything else
// ExportOds; a blank path text means no path (the file chooser), any other is kept as given.
EncodedAction encode_path_operation(std::uint8_t variant, std::string_view path_text);
EncodedAction typed_path_operation_handler(std::uint8_t variant, std::string_view operation_type,
                                           std::string_view path_text);
EncodedAction go_to_cell_handler(std::string_view text);
EncodedAction new_sheet_handler(std::uint64_t sheet_count, std::string_view text);
EncodedAction rename_sheet_handler(std::string_view sheet_id, std::uint64_t position,
                                   std::string_view text);
EncodedAction insert_row_handler(std::string_view sheet_id, std::uint64_t position,
                                 std::string_view text);
EncodedAction insert_column_handler(std::string_view sheet_id, std::uint64_t position,
                                    std::string_view text);
EncodedAction edit_chart_handler(std::string_view sheet_id, std::string_view chart_id,
                                 std::uint64_t position, std::string_view text);
EncodedAction edit_comment_handler(std::string_view sheet_id, std::string_view comment_id,
                                   std::uint64_t position, std::string_view text);
EncodedAction reply_comment_handler(std::string_view sheet_id, std::string_view comment_id,
                                    std::uint64_t position, std::string_view text);

// ---- ActionSpec builders ---------------------------------------------------------------------
// `confirm` is passed on to the framework (whether a client asks before invoking).

// Constant Document ActionSpec of the action; destructive when the id is exactly "delete".
ActionSpec quillo_action_spec(std::string id, std::string title, const QuilloAction& action);
// Constant ActionSpec of the operation; destructive for the three exports.
ActionSpec quillo_operation_spec(std::string id, std::string title, OperationKind kind,
                                 const QuilloOperation& operation);
// A selection command: the action encoded once, marked as a document action.
ActionSpec encode_quillo_action_command(std::string id, std::string title,
                                        const QuilloAction& action);
std::expected<ActionSpec, zarn::actions::ActionError> build_encoded_action_spec(
    std::string id, std::string title, std::string kind, const QuilloAction& action);
std::expected<ActionSpec, zarn::actions::ActionError> build_encoded_operation_spec(
    std::string id, std::string title, OperationKind operation_kind, std::string kind,
    const QuilloOperation& operation);
ActionSpec build_constant_action_spec(std::string id, std::string title, EncodedAction action,
                                      bool confirm);
// Import and export: the "path" input, run later with an outcome.
ActionSpec build_path_operation_spec(std::string id, std::string title, std::string hint,
                                     OperationKind kind, std::optional<std::string> operation_type,
                                     InputDescriptor input, std::uint8_t variant);
ActionSpec build_go_to_cell_spec(std::string id, std::string title, std::string label,
                                 std::string hint, OperationKind kind);
ActionSpec build_new_sheet_spec(std::string id, std::string title, std::string label,
                                std::string hint, bool confirm, std::uint64_t sheet_count);
ActionSpec build_rename_sheet_spec(std::string id, std::string title, std::string label,
                                   std::string hint, bool confirm, std::string sheet_id,
                                   std::uint64_t position);
ActionSpec build_insert_row_spec(std::string id, std::string title, std::string label,
                                 std::string hint, bool confirm, std::string sheet_id,
                                 std::uint64_t position);
ActionSpec build_insert_column_spec(std::string id, std::string title, std::string label,
                                    std::string hint, bool confirm, std::string sheet_id,
                                    std::uint64_t position);
ActionSpec build_edit_chart_spec(std::string id, std::string title, std::string label,
                                 std::string hint, bool confirm, std::string sheet_id,
                                 std::string chart_id, std::uint64_t position);
ActionSpec build_edit_comment_spec(std::string id, std::string title, std::string label,
                                   std::string hint, bool confirm, std::string sheet_id,
                                   std::string comment_id, std::uint64_t position);
ActionSpec build_reply_comment_spec(std::string id, std::string title, std::string label,
                                    std::string hint, bool confirm, std::string sheet_id,
                                    std::string comment_id, std::uint64_t position);

}  // namespace quillo
