#pragma once
// Making sure the document holds a usable workbook once it is ready: a blank sheet "Sheet1",
// or in screenshot runs the built-in sample (a budget and sales figures), plus the sample
// charts and comment thread that some screenshots show.

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/command_context.h"
#include "app/workbook_persistence.h"
#include "app/workbook_projection.h"
#include "grid/grid_view.h"
#include "model/number_format.h"
#include "runtime/crdt/document.h"

namespace quillo {

// The parts the workbook's readiness sets: the active sheet, the selection and the saved heads.
struct ReadyParts {
  WorkbookProjection& projection;
  GridView& grid;
  WorkbookPersistence& persistence;
  bool screenshot_only = false;
};

// The ensure step when the workbook becomes ready. `merged_heads` are the heads of a saved
// workbook that was just merged in. Chooses the active sheet and selection, takes the preload
// heads, decides which heads count as saved and marks the workbook loaded.
void build_sample_workbook(ReadyParts parts, zarn::crdt::Document& doc,
                           const std::optional<Heads>& merged_heads);

// Two charts and a resolved comment thread on the active sheet, through ordinary actions; the
// status says what was added.
CommandOutcome add_sample_annotations(CommandContext& context);

// Writes a raw input at an A1 reference; a reference that does not read writes nothing.
void sample_write_input(zarn::crdt::Document& doc, std::size_t sheet, std::string_view reference,
                        std::string_view input);
// The format of `kind` with parameter 1 (EUR for currencies), and with parameter 0 (USD, ISO).
void sample_write_format(zarn::crdt::Document& doc, std::size_t sheet, std::string_view reference,
                         FormatKind kind);
void sample_write_format_2(zarn::crdt::Document& doc, std::size_t sheet, std::string_view reference,
                           FormatKind kind);

}  // namespace quillo
