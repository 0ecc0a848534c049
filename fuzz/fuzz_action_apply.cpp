// Applies arbitrary decoded actions to a small workbook. A refused action must leave the
// document as it was; an applied one must leave a document every reader can walk.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "actions/action_apply.h"
#include "actions/action_json_reader.h"
#include "doc/doc_cells.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_settings.h"
#include "doc/doc_sheets.h"
#include "runtime/crdt/document.h"

namespace {

// Sheet identities the seeds use.
constexpr const char* kFirst = "11111111-1111-4111-8111-111111111111";
constexpr const char* kSecond = "22222222-2222-4222-8222-222222222222";
constexpr const char* kThread = "33333333-3333-4333-8333-333333333333";

// Builds two sheets, a formula over A2:A4 with one input under it, a percent format, a cell at
// column 16383, row 1048575 of the second sheet, a chart and a comment with a reply, so decoded
// actions have content to touch.
zarn::crdt::Document sample_workbook() {
  using namespace quillo;
  zarn::crdt::Document doc;
  doc_append_sheet(doc, "First", kFirst);
  doc_append_sheet(doc, "Second", kSecond);
  doc_write_cell_input(doc, 0, 0, 0, "=SUM(A2:A4)");
  doc_write_cell_input(doc, 0, 0, 2, "2");
  doc_write_cell_format(doc, 0, 1, 3, NumberFormat::of(FormatKind::Percent));
  doc_write_cell_input(doc, 1, 16383, 1048575, "corner");
  doc_write_chart(doc, 0, {kThread, "Chart", ChartKind::Line, 0, 1, 2, 5});
  doc_write_comment(doc, 0, {kThread, "ann", "note", {{kSecond, "bob", "re"}}, 1, 1, 1, 3, false});
  // Committed so the base holds no pending operations, which the refusal check below relies on.
  doc.commit();
  return doc;
}

// Results are discarded; only a crash or abort inside a reader counts.
void read_everything(const zarn::crdt::Document& doc) {
  using namespace quillo;
  (void)doc_sheet_names(doc);
  (void)doc_sheet_colors(doc);
  (void)doc_read_settings(doc);
  for (std::size_t i = 0; i < doc_sheet_count(doc); ++i) {
    (void)doc_read_sheet(doc, i, Currency::USD);
    (void)doc_read_charts(doc, i);
    (void)doc_read_comments(doc, i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto action = quillo::read_quillo_action(std::span<const std::uint8_t>(data, size));
  if (!action) return 0;
  // Built once per process; each input works on a fork, so one action never reaches the next
  // input.
  static zarn::crdt::Document base = sample_workbook();
  zarn::crdt::Document doc = base.fork();
  const auto heads = doc.heads();
  if (!quillo::apply_quillo_action(*action, doc)) {
    // A refusal that queued operations or moved the heads changed the document, so abort reports
    // it.
    if (doc.pending_operations() != 0 || doc.heads() != heads) std::abort();
    return 0;
  }
  // Commits so the readers walk the applied operations.
  doc.commit();
  read_everything(doc);
  return 0;
}
