/*
 * Fills a workbook that has no sheets with a starting sheet, or, for screenshots, with a budget
 * sheet and a sales sheet, then marks persistence ready with the resulting heads. Inputs and
 * formats go straight to the document by cell reference; each reference is parsed first and
 * skipped if it does not parse. The screenshot sheets get formulas over their own rows and totals.
 * add_sample_annotations dispatches two charts and a resolved comment thread on the active sheet.
 */
#include "app/sample_workbook.h"

#include <fmt/format.h>

#include <array>
#include <string>
#include <utility>
#include <variant>

#include "actions/action_constructors.h"
#include "doc/doc_cells.h"
#include "doc/doc_sheets.h"
#include "model/cell_address.h"

namespace quillo {
namespace {

using zarn::crdt::Document;

// One budget category: its label goes in column A and its three monthly amounts in B, C and D.
struct BudgetRow {
  std::string_view label;
  std::array<std::string_view, 3> amounts;
};
constexpr std::array<BudgetRow, 5> kBudgetRows = {{
    {"Rent", {"1200", "1200", "1200"}},
    {"Groceries", {"420", "460", "510"}},
    {"Utilities", {"180", "165", "200"}},
    {"Transport", {"90", "110", "95"}},
    {"Entertainment", {"150", "200", "175"}},
}};

// One region: label in column A, four quarterly amounts in B through E.
struct SalesRow {
  std::string_view label;
  std::array<std::string_view, 4> amounts;
};
constexpr std::array<SalesRow, 4> kSalesRows = {{
    {"North", {"12000", "13500", "14200", "15800"}},
    {"South", {"9800", "10200", "9900", "11500"}},
    {"East", {"15200", "16100", "17400", "18900"}},
    {"West", {"8400", "9100", "9700", "10800"}},
}};

constexpr std::string_view kSampleAuthor = "Maya";
constexpr std::string_view kSampleReplier = "Tomas";

// Parameter 0 picks USD, ISO dates and a 24-hour clock; any other value picks EUR, US dates and a
// 12-hour clock. All three are set whatever the kind.
NumberFormat format_with_parameter(FormatKind kind, std::uint8_t parameter) {
  NumberFormat format = NumberFormat::of(kind);
  format.currency = parameter == 0 ? Currency::USD : Currency::EUR;
  format.date_style = parameter == 0 ? DateStyle::ISO : DateStyle::US;
  format.time_style = parameter == 0 ? TimeStyle::H24 : TimeStyle::H12;
  return format;
}

// A reference that does not parse writes nothing and reports nothing.
void write_format(Document& doc, std::size_t sheet, std::string_view reference,
                  const NumberFormat& format) {
  if (const auto cell = parse_cell_reference(reference)) {
    doc_write_cell_format(doc, sheet, cell->col, cell->row, format);
  }
}

// Table row i lands on sheet row i + 2, so Rent fills row 2, where E2 is =SUM(B2:D2) and F2 is
// =AVERAGE(B2:D2). Row 7 totals rows 2 to 6, exactly the five categories.
void fill_budget(Document& doc, std::size_t sheet) {
  constexpr std::array<std::string_view, 7> kHeader = {"Category", "Jan",     "Feb",    "Mar",
                                                       "Q1 Total", "Average", "Updated"};
  for (std::size_t c = 0; c < kHeader.size(); ++c) {
    sample_write_input(doc, sheet, format_cell_address(static_cast<std::uint32_t>(c), 0),
                       kHeader[c]);
  }
  for (std::size_t i = 0; i < kBudgetRows.size(); ++i) {
    const std::size_t row = i + 2;
    sample_write_input(doc, sheet, fmt::format("A{}", row), kBudgetRows[i].label);
    sample_write_input(doc, sheet, fmt::format("B{}", row), kBudgetRows[i].amounts[0]);
    sample_write_input(doc, sheet, fmt::format("C{}", row), kBudgetRows[i].amounts[1]);
    sample_write_input(doc, sheet, fmt::format("D{}", row), kBudgetRows[i].amounts[2]);
    sample_write_input(doc, sheet, fmt::format("E{}", row), fmt::format("=SUM(B{0}:D{0})", row));
    sample_write_input(doc, sheet, fmt::format("F{}", row),
                       fmt::format("=AVERAGE(B{0}:D{0})", row));
  }
  sample_write_input(doc, sheet, "A7", "Total");
  sample_write_input(doc, sheet, "B7", "=SUM(B2:B6)");
  sample_write_input(doc, sheet, "C7", "=SUM(C2:C6)");
  sample_write_input(doc, sheet, "D7", "=SUM(D2:D6)");
  sample_write_input(doc, sheet, "E7", "=SUM(E2:E6)");
  sample_write_input(doc, sheet, "F7", "=AVERAGE(B7:D7)");
  sample_write_input(doc, sheet, "A9", "Monthly budget");
  sample_write_input(doc, sheet, "B9", "2600");
  sample_write_input(doc, sheet, "A10", "Over budget?");
  // B7 is column B's total, not the three-month one. From the table that is 1200+420+180+90+150 =
  // 2040, below the 2600 in B9, so B10 reads OK and B11 gives 560.
  sample_write_input(doc, sheet, "B10", "=IF(B7>B9,\"OVER\",\"OK\")");
  sample_write_input(doc, sheet, "A11", "Headroom");
  sample_write_input(doc, sheet, "B11", "=B9-B7");
  sample_write_input(doc, sheet, "A12", "Tax set-aside");
  sample_write_input(doc, sheet, "B12", "0.18");
  // B12 alone takes the parameter-1 format; every other budget format uses parameter 0.
  sample_write_format(doc, sheet, "B12", FormatKind::Percent);
  // Rows 2 to 7 cover the categories and the total row: amounts and totals in B to E as currency,
  // and the averages in F as plain numbers.
  for (std::size_t row = 2; row <= 7; ++row) {
    for (const char column : std::string_view("BCDE")) {
      sample_write_format_2(doc, sheet, fmt::format("{}{}", column, row), FormatKind::Currency);
    }
    sample_write_format_2(doc, sheet, fmt::format("F{}", row), FormatKind::Number);
  }
  sample_write_format_2(doc, sheet, "B9", FormatKind::Currency);
  sample_write_format_2(doc, sheet, "B11", FormatKind::Currency);
  sample_write_input(doc, sheet, "G2", "2024-01-15");
  sample_write_format_2(doc, sheet, "G2", FormatKind::Date);
}

// Same layout as the budget, with one row per region from row 2. G is growth from the first to the
// last quarter: North gives (15800 - 12000) / 12000, about 0.317, shown as a percent.
void fill_sales(Document& doc, std::size_t sheet) {
  constexpr std::array<std::string_view, 7> kHeader = {"Region", "Q1",   "Q2",    "Q3",
                                                       "Q4",     "Year", "Growth"};
  for (std::size_t c = 0; c < kHeader.size(); ++c) {
    sample_write_input(doc, sheet, format_cell_address(static_cast<std::uint32_t>(c), 0),
                       kHeader[c]);
  }
  for (std::size_t i = 0; i < kSalesRows.size(); ++i) {
    const std::size_t row = i + 2;
    sample_write_input(doc, sheet, fmt::format("A{}", row), kSalesRows[i].label);
    for (std::size_t q = 0; q < 4; ++q) {
      // Indexing the literal gives the column letter: B for q = 0, up to E for q = 3.
      sample_write_input(doc, sheet, fmt::format("{}{}", "BCDE"[q], row), kSalesRows[i].amounts[q]);
    }
    sample_write_input(doc, sheet, fmt::format("F{}", row), fmt::format("=SUM(B{0}:E{0})", row));
    sample_write_input(doc, sheet, fmt::format("G{}", row), fmt::format("=(E{0}-B{0})/B{0}", row));
  }
  sample_write_input(doc, sheet, "A6", "Total");
  // The string_view of the literal stops before its terminator, so the loop sees exactly B to F.
  for (const char column : std::string_view("BCDEF")) {
    sample_write_input(doc, sheet, fmt::format("{}6", column),
                       fmt::format("=SUM({0}2:{0}5)", column));
  }
  // Unlike the budget sheet, every sales format uses parameter 1, the total row 6 included.
  for (std::size_t row = 2; row <= 6; ++row) {
    for (const char column : std::string_view("BCDEF")) {
      sample_write_format(doc, sheet, fmt::format("{}{}", column, row), FormatKind::Currency);
    }
    sample_write_format(doc, sheet, fmt::format("G{}", row), FormatKind::Percent);
  }
}

}  // namespace

// Writes a raw input, whether a formula or plain text, into the cell the reference names; an
// unparsable reference is skipped.
void sample_write_input(Document& doc, std::size_t sheet, std::string_view reference,
                        std::string_view input) {
  if (const auto cell = parse_cell_reference(reference)) {
    doc_write_cell_input(doc, sheet, cell->col, cell->row, input);
  }
}

void sample_write_format(Document& doc, std::size_t sheet, std::string_view reference,
                         FormatKind kind) {
  write_format(doc, sheet, reference, format_with_parameter(kind, 1));
}

void sample_write_format_2(Document& doc, std::size_t sheet, std::string_view reference,
                           FormatKind kind) {
  write_format(doc, sheet, reference, format_with_parameter(kind, 0));
}

// Only a workbook without sheets is filled. An existing one keeps its contents and only restores
// its stored active sheet, with the first cell selected. Persistence is marked ready last, after
// any commit, so it sees the final heads.
void build_sample_workbook(ReadyParts parts, Document& doc,
                           const std::optional<Heads>& merged_heads) {
  if (doc_has_no_sheets(doc)) {
    if (parts.screenshot_only) {
      doc_append_sheet_without_identity(doc, "Budget");
      fill_budget(doc, 0);
      doc_append_sheet_without_identity(doc, "Sales");
      fill_sales(doc, 1);
      parts.projection.set_active_sheet(0);
      parts.grid.select_cell(4, 1);
    } else {
      doc_append_sheet_without_identity(doc, "Sheet1");
      parts.projection.set_active_sheet(0);
      parts.grid.select_cell(0, 0);
    }
    // Sealed at once: the heads then show the new sheets to the refresh and to the save, and a
    // refused first edit cannot roll them back.
    doc.commit();
  } else {
    parts.projection.set_active_sheet(doc_read_active_sheet(doc));
    parts.grid.select_cell(0, 0);
  }
  parts.persistence.mark_ready(merged_heads, doc.heads());
}

// Both charts and the comment sit on the active sheet, named both by index and by its projected
// identity.
CommandOutcome add_sample_annotations(CommandContext& context) {
  const std::size_t sheet = context.projection.active_sheet();
  const std::string sheet_id = context.projection.projected_sheet_id_at(sheet);
  QuilloAction spend =
      new_put_chart_action(sheet, sheet_id, "Quarterly spend", ChartKind::Column, 1, 1, 4, 6);
  QuilloAction trend =
      new_put_chart_action(sheet, sheet_id, "Monthly trend", ChartKind::Line, 1, 1, 3, 6);
  // Cards follow the charts' identities, which are fresh and random: the first chart takes the
  // smaller one, so every picture shows the cards in the same order.
  std::string& first = std::get_if<QuilloAction::PutChart>(&spend.value)->chart_id;
  std::string& second = std::get_if<QuilloAction::PutChart>(&trend.value)->chart_id;
  if (second < first) std::swap(first, second);
  Document& doc = context.doc;
  TypedDispatchState& dispatch = context.dispatch_state;
  dispatch_quillo_action(dispatch, doc, spend);
  dispatch_quillo_action(dispatch, doc, trend);
  const QuilloAction comment =
      new_put_comment_action(sheet, sheet_id, 1, 1, 4, 1, kSampleAuthor,
                             "Check the rent increase before sending this budget.");
  dispatch_quillo_action(dispatch, doc, comment);
  // The reply and the resolve step must name the same thread, so its identity is read from the put
  // action.
  const std::string comment_id = comment.get_if<QuilloAction::PutComment>()->comment_id;
  dispatch_quillo_action(dispatch, doc,
                         new_reply_comment_action(sheet, sheet_id, comment_id, kSampleReplier,
                                                  "I will verify the change."));
  dispatch_quillo_action(dispatch, doc,
                         QuilloAction::SetCommentResolved{sheet, sheet_id, comment_id, true});
  // One refresh after all five dispatches brings the projection up to date with the charts and the
  // thread.
  context.refresh();
  return CommandOutcome::shown("2 charts and 1 resolved comment thread added");
}

}  // namespace quillo
