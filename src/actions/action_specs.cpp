/*
 * Builds the workbook's ActionSpecs and the text handlers behind them. Each handler combines the
 * input text with the sheet id, position or count captured at build time. It turns them into a
 * QuilloAction or QuilloOperation and encodes it under kActionKind or kOperationKind. The
 * encode_quillo_* helpers never fail: when encoding fails they fall back to a "{}" payload of the
 * same kind. The build_encoded_* variants return the ActionError instead. Specs are then marked
 * with document_action(1), confirm, destructive or deferred execution, depending on which builder
 * made them.
 */
#include "actions/action_specs.h"

#include <utility>

#include "actions/action_constructors.h"
#include "actions/action_json.h"
#include "actions/identity.h"
#include "model/cell_address.h"
#include "model/number_text.h"
#include "model/unicode.h"

namespace quillo {
namespace {

using zarn::actions::ActionError;
using zarn::actions::Execution;
using zarn::actions::Returns;
using zarn::actions::TextHandlerFn;

// This body stands in for any failed encoding; the failure then shows when the action is decoded
// at invocation.
EncodedAction empty_payload(std::string_view kind) {
  return {std::string(kind), zarn::actions::bytes_of("{}")};
}

// Variants 0 to 4 select import CSV, XLSX, ODS and export CSV, XLSX; every other number, 5
// included, gives ExportOds.
QuilloOperation path_operation(std::uint8_t variant, std::optional<std::string> path) {
  switch (variant) {
    case 0:
      return operation::ImportCsv{std::move(path)};
    case 1:
      return operation::ImportXlsx{std::move(path)};
    case 2:
      return operation::ImportOds{std::move(path)};
    case 3:
      return operation::ExportCsv{std::move(path)};
    case 4:
      return operation::ExportXlsx{std::move(path)};
    default:
      return operation::ExportOds{std::move(path)};
  }
}

std::string trimmed(std::string_view text) {
  return std::string(trim_white_space(text));
}

// An ActionSpec whose one "value" input feeds `handler`; every value spec of the workbook is
// built so.
ActionSpec value_spec(std::string id, std::string title, OperationKind kind, std::string label,
                      std::string hint, TextHandlerFn handler) {
  // The handler is bound to one input named "value", shown with the given label and hint.
  auto derived =
      zarn::actions::derive_input({"value", std::move(label)}, std::move(handler), std::move(hint));
  return ActionSpec(std::move(id), std::move(title), kind, std::move(derived.handler),
                    std::move(derived.input));
}

ActionSpec document_value_spec(std::string id, std::string title, std::string label,
                               std::string hint, bool confirm, TextHandlerFn handler) {
  ActionSpec action_spec = value_spec(std::move(id), std::move(title), OperationKind::Document,
                                      std::move(label), std::move(hint), std::move(handler));
  // Document value specs carry the caller's confirm flag and the document_action(1) mark.
  action_spec.confirm(confirm).document_action(1);
  return action_spec;
}

}  // namespace

EncodedAction empty_quillo_action_payload() {
  return empty_payload(kActionKind);
}

EncodedAction encode_quillo_action_payload(const QuilloAction& action) {
  auto encoded = encode_action_payload(std::string(kActionKind), action);
  // When encoding fails, for example on text that is not valid UTF-8, the result is the empty
  // action body.
  return encoded ? std::move(*encoded) : empty_quillo_action_payload();
}

EncodedAction encode_quillo_operation_payload(const QuilloOperation& operation) {
  auto encoded = encode_action_payload(std::string(kOperationKind), operation);
  return encoded ? std::move(*encoded) : empty_payload(kOperationKind);
}

EncodedAction encode_path_operation(std::uint8_t variant, std::string_view path_text) {
  std::optional<std::string> path;
  // Blank or all-white input gives an empty path, written as null. Any other text is kept
  // untrimmed, surrounding spaces included.
  if (!trim_white_space(path_text).empty()) path = std::string(path_text);
  return encode_quillo_operation_payload(path_operation(variant, std::move(path)));
}

EncodedAction typed_path_operation_handler(std::uint8_t variant, std::string_view operation_type,
                                           std::string_view path_text) {
  return zarn::actions::enforce_operation_type(encode_path_operation(variant, path_text),
                                               operation_type);
}

EncodedAction go_to_cell_handler(std::string_view text) {
  // The reference text goes into GoToCell unchanged: untrimmed and unparsed.
  return zarn::actions::enforce_operation_type(
      encode_quillo_operation_payload(operation::GoToCell{std::string(text)}), kOperationKind);
}

EncodedAction new_sheet_handler(std::uint64_t sheet_count, std::string_view text) {
  std::string name = trimmed(text);
  // A blank name defaults from the count captured at build time. With 2 sheets it is "Sheet"
  // followed by integer_text(3).
  if (name.empty()) name = "Sheet" + integer_text(sheet_count + 1);
  return encode_quillo_action_payload(new_add_sheet_action(name));
}

EncodedAction rename_sheet_handler(std::string_view sheet_id, std::uint64_t position,
                                   std::string_view text) {
  // The trimmed name is sent even when it is empty.
  return encode_quillo_action_payload(
      action::RenameSheet{position, std::string(sheet_id), trimmed(text)});
}

EncodedAction insert_row_handler(std::string_view sheet_id, std::uint64_t position,
                                 std::string_view text) {
  // parse_unsigned sees the trimmed text, so " 3 " parses the same as "3".
  const auto n = parse_unsigned(trim_white_space(text));
  // The input is a 1-based row number: "3" gives at 2. Text that is not a number, "0", or any
  // number above UINT32_MAX gives 0.
  const std::uint32_t at =
      (n && *n >= 1 && *n <= UINT32_MAX) ? static_cast<std::uint32_t>(*n - 1) : 0;
  return encode_quillo_action_payload(action::InsertRow{position, std::string(sheet_id), at});
}

EncodedAction insert_column_handler(std::string_view sheet_id, std::uint64_t position,
                                    std::string_view text) {
  // Column letters are converted by column_index_from_letters, and letters it cannot read give 0.
  const std::uint32_t at = column_index_from_letters(trim_white_space(text)).value_or(0);
  return encode_quillo_action_payload(action::InsertColumn{position, std::string(sheet_id), at});
}

EncodedAction edit_chart_handler(std::string_view sheet_id, std::string_view chart_id,
                                 std::uint64_t position, std::string_view text) {
  auto parsed = parse_chart_spec(position, std::string(sheet_id), std::string(chart_id), text);
  // Parsing uses the position, sheet id and chart id captured at build time, and a successfully
  // parsed PutChart is encoded as is.
  if (parsed) return encode_quillo_action_payload(*parsed);
  // A chart the validation refuses ("chart payload is invalid"), so the failure is reported.
  return encode_quillo_action_payload(action::PutChart{
      position, std::string(sheet_id), std::string(chart_id), "", "invalid", 1, 1, 0, 0});
}

EncodedAction edit_comment_handler(std::string_view sheet_id, std::string_view comment_id,
                                   std::uint64_t position, std::string_view text) {
  // The edited body is trimmed and passed through new_edit_comment_action even when it is empty.
  return encode_quillo_action_payload(new_edit_comment_action(
      position, std::string(sheet_id), std::string(comment_id), trimmed(text)));
}

EncodedAction reply_comment_handler(std::string_view sheet_id, std::string_view comment_id,
                                    std::uint64_t position, std::string_view text) {
  // Replies always name "You" as the author, with the trimmed text as the body.
  return encode_quillo_action_payload(new_reply_comment_action(
      position, std::string(sheet_id), std::string(comment_id), "You", trimmed(text)));
}

ActionSpec quillo_action_spec(std::string id, std::string title, const QuilloAction& action) {
  // Only the exact id "delete" marks the spec destructive. The test runs before id is moved into
  // the spec.
  const bool destructive = id == "delete";
  ActionSpec action_spec(std::move(id), std::move(title), OperationKind::Document,
                         zarn::actions::constant_handler(encode_quillo_action_payload(action)));
  action_spec.document_action(1);
  if (destructive) action_spec.destructive();
  return action_spec;
}

ActionSpec quillo_operation_spec(std::string id, std::string title, OperationKind kind,
                                 const QuilloOperation& operation) {
  ActionSpec action_spec(
      std::move(id), std::move(title), kind,
      zarn::actions::constant_handler(encode_quillo_operation_payload(operation)));
  // Only the three export operations are flagged destructive; imports and the other operations are
  // not.
  if (operation.get_if<operation::ExportCsv>() || operation.get_if<operation::ExportXlsx>() ||
      operation.get_if<operation::ExportOds>()) {
    action_spec.destructive();
  }
  return action_spec;
}

ActionSpec encode_quillo_action_command(std::string id, std::string title,
                                        const QuilloAction& action) {
  // id and title are passed by copy here, not moved, because the fallback below still needs them.
  auto action_spec = build_encoded_action_spec(id, title, std::string(kActionKind), action);
  // Text that cannot be encoded still gives an ActionSpec; invoking it is then refused on decoding.
  ActionSpec out = action_spec ? std::move(*action_spec)
                               : build_constant_action_spec(std::move(id), std::move(title),
                                                            empty_quillo_action_payload(), false);
  out.document_action(1);
  return out;
}

std::expected<ActionSpec, ActionError> build_encoded_action_spec(std::string id, std::string title,
                                                                 std::string kind,
                                                                 const QuilloAction& action) {
  auto encoded = encode_action_payload(std::move(kind), action);
  if (!encoded) return std::unexpected(std::move(encoded.error()));
  // Unlike encode_quillo_action_command, this adds no document_action mark, and confirm is false.
  return build_constant_action_spec(std::move(id), std::move(title), std::move(*encoded), false);
}

std::expected<ActionSpec, ActionError> build_encoded_operation_spec(
    std::string id, std::string title, OperationKind operation_kind, std::string kind,
    const QuilloOperation& operation) {
  auto encoded = encode_action_payload(std::move(kind), operation);
  if (!encoded) return std::unexpected(std::move(encoded.error()));
  // The spec gets the caller's operation kind and the encoded payload; no confirm or
  // document_action mark is set.
  return ActionSpec(std::move(id), std::move(title), operation_kind,
                    zarn::actions::constant_handler(std::move(*encoded)));
}

// Used by both action builders and the fallback; it always sets OperationKind::Document.
ActionSpec build_constant_action_spec(std::string id, std::string title, EncodedAction action,
                                      bool confirm) {
  ActionSpec action_spec(std::move(id), std::move(title), OperationKind::Document,
                         zarn::actions::constant_handler(std::move(action)));
  action_spec.confirm(confirm);
  return action_spec;
}

ActionSpec build_path_operation_spec(std::string id, std::string title, std::string hint,
                                     OperationKind kind, std::optional<std::string> operation_type,
                                     InputDescriptor input, std::uint8_t variant) {
  // With an operation type, the handler goes through typed_path_operation_handler and keeps its
  // own copy of the type. Without one, it encodes the path operation directly.
  TextHandlerFn handler;
  if (operation_type) {
    handler = [variant, type = std::move(*operation_type)](std::string_view text) {
      return typed_path_operation_handler(variant, type, text);
    };
  } else {
    handler = [variant](std::string_view text) { return encode_path_operation(variant, text); };
  }
  // The input is always named "path", whatever name the caller's descriptor carried.
  input.name = "path";
  auto derived = zarn::actions::derive_input(std::move(input), std::move(handler), std::move(hint));
  ActionSpec action_spec(std::move(id), std::move(title), kind, std::move(derived.handler),
                         std::move(derived.input));
  // Path specs are the only ones built here with Execution::Deferred and Returns::Outcome.
  action_spec.execution(Execution::Deferred).returns(Returns::Outcome);
  return action_spec;
}

ActionSpec build_go_to_cell_spec(std::string id, std::string title, std::string label,
                                 std::string hint, OperationKind kind) {
  // Go-to-cell specs take the caller's kind and, unlike document_value_spec, get no confirm or
  // document_action mark.
  return value_spec(std::move(id), std::move(title), kind, std::move(label), std::move(hint),
                    go_to_cell_handler);
}

ActionSpec build_new_sheet_spec(std::string id, std::string title, std::string label,
                                std::string hint, bool confirm, std::uint64_t sheet_count) {
  // sheet_count is captured by value, so the default name follows the count when the spec was
  // built, not when it runs.
  return document_value_spec(
      std::move(id), std::move(title), std::move(label), std::move(hint), confirm,
      [sheet_count](std::string_view text) { return new_sheet_handler(sheet_count, text); });
}

ActionSpec build_rename_sheet_spec(std::string id, std::string title, std::string label,
                                   std::string hint, bool confirm, std::string sheet_id,
                                   std::uint64_t position) {
  // These builders move their ids into the handler lambda, which passes them as views to the named
  // handler on each call.
  return document_value_spec(std::move(id), std::move(title), std::move(label), std::move(hint),
                             confirm, [sheet_id = std::move(sheet_id), position](auto text) {
                               return rename_sheet_handler(sheet_id, position, text);
                             });
}

ActionSpec build_insert_row_spec(std::string id, std::string title, std::string label,
                                 std::string hint, bool confirm, std::string sheet_id,
                                 std::uint64_t position) {
  return document_value_spec(std::move(id), std::move(title), std::move(label), std::move(hint),
                             confirm, [sheet_id = std::move(sheet_id), position](auto text) {
                               return insert_row_handler(sheet_id, position, text);
                             });
}

ActionSpec build_insert_column_spec(std::string id, std::string title, std::string label,
                                    std::string hint, bool confirm, std::string sheet_id,
                                    std::uint64_t position) {
  return document_value_spec(std::move(id), std::move(title), std::move(label), std::move(hint),
                             confirm, [sheet_id = std::move(sheet_id), position](auto text) {
                               return insert_column_handler(sheet_id, position, text);
                             });
}

ActionSpec build_edit_chart_spec(std::string id, std::string title, std::string label,
                                 std::string hint, bool confirm, std::string sheet_id,
                                 std::string chart_id, std::uint64_t position) {
  // The chart text is parsed only when the handler runs, so bad text yields the refused fallback
  // chart at invocation rather than an error while building.
  return document_value_spec(
      std::move(id), std::move(title), std::move(label), std::move(hint), confirm,
      [sheet_id = std::move(sheet_id), chart_id = std::move(chart_id), position](auto text) {
        return edit_chart_handler(sheet_id, chart_id, position, text);
      });
}

ActionSpec build_edit_comment_spec(std::string id, std::string title, std::string label,
                                   std::string hint, bool confirm, std::string sheet_id,
                                   std::string comment_id, std::uint64_t position) {
  return document_value_spec(
      std::move(id), std::move(title), std::move(label), std::move(hint), confirm,
      [sheet_id = std::move(sheet_id), comment_id = std::move(comment_id), position](auto text) {
        return edit_comment_handler(sheet_id, comment_id, position, text);
      });
}

ActionSpec build_reply_comment_spec(std::string id, std::string title, std::string label,
                                    std::string hint, bool confirm, std::string sheet_id,
                                    std::string comment_id, std::uint64_t position) {
  return document_value_spec(
      std::move(id), std::move(title), std::move(label), std::move(hint), confirm,
      [sheet_id = std::move(sheet_id), comment_id = std::move(comment_id), position](auto text) {
        return reply_comment_handler(sheet_id, comment_id, position, text);
      });
}

}  // namespace quillo
