// The palette filled from a flattened resource tree, as the application fills it.
#include <gtest/gtest.h>

#include "runtime/actions/resource.h"
#include "runtime/ui/command_palette.h"

namespace zarn::ui::widget::command_palette {
namespace {

using actions::ActionSpec;
using actions::OperationKind;
using event::Event;
using event::NamedKey;

const event::Modifiers kNone{};

// An ActionSpec whose handler writes "{tag}:{input text}" as the payload, so tests see both which
// handler ran and which argument it read.
ActionSpec text_spec(std::string id, std::string title, OperationKind kind, std::string tag,
                     std::string label, std::string hint) {
  // derive_input names the input "value" and gives it the label and hint, so an entry built from
  // the flattened spec gets an argument with those three fields. The handler it wraps receives the
  // argument's text.
  auto derived = actions::derive_input(
      {"value", std::move(label)},
      [tag = std::move(tag)](std::string_view text) {
        // The payload is the tag, a colon and the text. For example, tag "goto" with text "E5"
        // gives "goto:E5", and tag "rename:s1" with "Qé" gives "rename:s1:Qé".
        return actions::EncodedAction{"quillo.action",
                                      actions::bytes_of(tag + ":" + std::string(text))};
      },
      std::move(hint));
  return ActionSpec(std::move(id), std::move(title), kind, derived.handler, derived.input);
}

// With no input, entries made from this spec have no argument, so Enter runs them at once. The
// constant handler returns the same payload whatever arguments it gets.
ActionSpec plain_spec(std::string id, std::string title, std::string payload) {
  return ActionSpec(std::move(id), std::move(title), OperationKind::View,
                    actions::constant_handler({"quillo.operation", actions::bytes_of(payload)}));
}

// The tree is one Workbook root with three actions and two sheets, and Budget holds the B2 range.
// The flattened order the tests expect has each resource's actions before its children,
// depth-first: Workbook, Budget, B2, Forecast.
std::vector<actions::Resource> workbook_tree() {
  actions::Resource workbook("quillo.workbook", "quillo.workbook", "Workbook");
  workbook
      .with_action(text_spec("go-to-cell", "Go to cell\u2026", OperationKind::View, "goto",
                             "Cell reference", "e.g. B12"))
      .with_action(text_spec("import-csv", "Import CSV", OperationKind::Effect, "import",
                             "Direct spreadsheet path",
                             "path (omit to use the system file picker)"))
      .with_action(plain_spec("commands", "Open command palette", "palette"));
  actions::Resource budget("quillo.sheet:s1", "quillo.sheet", "Budget");
  budget.with_action(plain_spec("open", "Open sheet", "open:s1"))
      .with_action(text_spec("rename", "Rename sheet", OperationKind::Document, "rename:s1", "Name",
                             "sheet name\u2026"))
      .with_action(plain_spec("delete", "Delete sheet", "delete:s1").destructive());
  actions::Resource range("quillo.range:s1:B2", "quillo.range", "B2");
  range.with_action(plain_spec("clear", "Clear contents", "clear:B2"));
  // Budget is complete, with its actions and the range, before it is moved into the workbook.
  // After the move the local budget is moved-from.
  budget.with_child(std::move(range));
  actions::Resource forecast("quillo.sheet:s2", "quillo.sheet", "Forecast");
  forecast.with_action(plain_spec("open", "Open sheet", "open:s2"))
      .with_action(plain_spec("delete", "Delete sheet", "delete:s2").destructive());
  // The order of these with_child calls places Budget's entries before Forecast's in the flattened
  // list.
  workbook.with_child(std::move(budget)).with_child(std::move(forecast));
  return {std::move(workbook)};
}

std::string payload_of(const Invocation& invocation) {
  auto encoded = invocation.encoded_action();
  return encoded ? std::string(encoded->payload_text()) : std::string("<none>");
}

std::vector<std::string> row_labels(const CommandPalette& p) {
  std::vector<std::string> out;
  // rows() holds indices into entries() in display order, after filtering. A label such as
  // "Budget/delete" joins the resource title and the action id, which tells apart the two "open"
  // and two "delete" entries.
  for (std::size_t i : p.rows()) out.push_back(p.entries()[i].subtitle + "/" + p.entries()[i].id);
  return out;
}

class FlatPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tree and its flat list are gone before anything is invoked, as after a rebuild.
    for (const auto& flat : actions::flatten(workbook_tree())) {
      CommandEntry entry = CommandEntry::from_flat_action(flat);
      // The preset goes onto the entry before it is pushed. argument mode later starts from this
      // text instead of an empty field.
      if (entry.id == "go-to-cell") entry.argument->text = "E2";  // the active cell
      palette.push(std::move(entry));
    }
    // With the palette open and no query, every pushed entry is a row, in push order.
    palette.open();
  }
  // Events are fed in order with no modifiers, then the pending invocation is taken. Taking it
  // clears it, as the last test checks.
  std::optional<Invocation> run_with(std::initializer_list<Event> events) {
    for (const auto& ev : events) palette.handle_event(ev, kNone);
    return palette.take_pending_invocation();
  }
  CommandPalette palette;
};

TEST_F(FlatPaletteTest, EntriesCarryTheFlatActionsInFlattenOrder) {
  struct Row {
    const char* id;
    const char* title;
    const char* subtitle;
    const char* target;
    const char* hint;  // nullptr: no argument
    bool destructive;
  };
  const Row expected[] = {
      {"go-to-cell", "Go to cell\u2026", "Workbook", "quillo.workbook", "e.g. B12", false},
      {"import-csv", "Import CSV", "Workbook", "quillo.workbook",
       "path (omit to use the system file picker)", false},
      {"commands", "Open command palette", "Workbook", "quillo.workbook", nullptr, false},
      {"open", "Open sheet", "Budget", "quillo.sheet:s1", nullptr, false},
      {"rename", "Rename sheet", "Budget", "quillo.sheet:s1", "sheet name\u2026", false},
      {"delete", "Delete sheet", "Budget", "quillo.sheet:s1", nullptr, true},
      {"clear", "Clear contents", "B2", "quillo.range:s1:B2", nullptr, false},
      {"open", "Open sheet", "Forecast", "quillo.sheet:s2", nullptr, false},
      {"delete", "Delete sheet", "Forecast", "quillo.sheet:s2", nullptr, true},
  };
  // All nine flat actions became entries. The empty query keeps all nine as rows.
  ASSERT_EQ(palette.entries().size(), std::size(expected));
  ASSERT_EQ(palette.rows().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    // The entry is reached through rows(), so the check covers display order, not only storage
    // order.
    const CommandEntry& e = palette.entries()[palette.rows()[i]];
    const Row& row = expected[i];
    SCOPED_TRACE(row.target + std::string("#") + row.id);
    EXPECT_EQ(e.id, row.id);
    EXPECT_EQ(e.title, row.title);
    EXPECT_EQ(e.subtitle, row.subtitle);
    EXPECT_EQ(e.target, row.target);
    EXPECT_EQ(e.destructive, row.destructive);
    ASSERT_TRUE(e.action);
    EXPECT_EQ(e.action->id(), row.id);
    // ASSERT stops the loop before the argument-> dereferences below when the argument is absent.
    ASSERT_EQ(e.argument.has_value(), row.hint != nullptr);
    if (row.hint != nullptr) {
      EXPECT_EQ(e.argument->name, "value");
      EXPECT_EQ(e.argument->hint, row.hint);
    }
  }
  // Index 4 is rename, by push order.
  const CommandEntry& rename = palette.entries()[4];
  EXPECT_EQ(rename.argument->label, "Name");
  EXPECT_FALSE(rename.argument->text);  // no preset unless the owner sets one
}

// The cases show the matching rules. Each query word must match the title, the resource title or
// the id, and case is ignored ("b2" finds B2). "budget forecast" matches nothing because no single
// entry contains both words.
TEST_F(FlatPaletteTest, QueriesMatchTitlesResourceTitlesAndNames) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"delete", {"Budget/delete", "Forecast/delete"}},
      {"budget delete", {"Budget/delete"}},
      {"forecast", {"Forecast/open", "Forecast/delete"}},
      {"open sheet", {"Budget/open", "Forecast/open"}},
      {"go-to", {"Workbook/go-to-cell"}},
      {"b2", {"B2/clear"}},
      {"budget forecast", {}},
  };
  for (const auto& [query, rows] : cases) {
    // set_query replaces the previous query, so each case filters from the full list.
    palette.set_query(query);
    EXPECT_EQ(row_labels(palette), rows) << query;
  }
}

TEST_F(FlatPaletteTest, AnArgumentIsEditedFromItsPresetAndRunsTheCapturedHandler) {
  // go-to-cell is the first row; its argument starts from the preset.
  palette.handle_event(Event::key(NamedKey::Enter), kNone);
  ASSERT_TRUE(palette.in_argument_mode());
  EXPECT_EQ(palette.argument_text(), "E2");
  auto go = run_with(
      {Event::key(NamedKey::Backspace), Event::character("5"), Event::key(NamedKey::Enter)});
  ASSERT_TRUE(go);
  // Invoking closes the palette, so the second half must call open() again.
  EXPECT_FALSE(palette.is_open());
  EXPECT_EQ(go->entry.target, "quillo.workbook");
  EXPECT_EQ(go->argument, "E5");
  EXPECT_EQ(go->action_args().text("value"), "E5");
  EXPECT_EQ(payload_of(*go), "goto:E5");

  // Without a preset the field starts empty; the typed text reaches the sheet's handler.
  palette.open();
  palette.set_query("rename");
  palette.handle_event(Event::key(NamedKey::Enter), kNone);
  ASSERT_TRUE(palette.in_argument_mode());
  EXPECT_EQ(palette.argument_text(), "");
  // A single character event can carry a multi-byte string. It is inserted whole.
  auto rename = run_with({Event::character("Q\u00e9"), Event::key(NamedKey::Enter)});
  ASSERT_TRUE(rename);
  EXPECT_EQ(rename->entry.id, "rename");
  EXPECT_EQ(payload_of(*rename), "rename:s1:Q\u00e9");
  EXPECT_EQ(rename->entry.action->operation_kind(), OperationKind::Document);
}

TEST_F(FlatPaletteTest, ActionsWithoutAnInputRunAtOnceWithNoArguments) {
  // Both words leave only Forecast's delete row. It has no argument, so one Enter invokes it.
  palette.set_query("forecast delete");
  auto invocation = run_with({Event::key(NamedKey::Enter)});
  ASSERT_TRUE(invocation);
  EXPECT_FALSE(invocation->argument);
  EXPECT_TRUE(invocation->action_args().empty());
  EXPECT_TRUE(invocation->entry.destructive);
  EXPECT_EQ(payload_of(*invocation), "delete:s2");
  // The first take already consumed the invocation.
  EXPECT_FALSE(palette.take_pending_invocation());
}

TEST(FlatPalette, OpensStraightOnAFlatActionsArgument) {
  actions::Resource chart("quillo.chart:s1:c1", "quillo.chart", "Sales");
  chart.with_action(text_spec("edit", "Edit chart", OperationKind::Document, "edit:c1",
                              "Title | type | source range", "Current: Sales | line | B2:C8"));
  auto flat = actions::flatten({chart});
  ASSERT_EQ(flat.size(), 1u);
  CommandPalette palette;
  // open_action_argument skips the query step and enters argument mode with the given text as the
  // field's starting value.
  palette.open_action_argument(CommandEntry::from_flat_action(flat.front()),
                               "Sales | line | B2:C8");
  EXPECT_TRUE(palette.in_argument_mode());
  EXPECT_EQ(palette.argument_text(), "Sales | line | B2:C8");
  // Backspace drops the final "8" and "9" is typed, giving "B2:C9".
  palette.handle_event(Event::key(NamedKey::Backspace), kNone);
  palette.handle_event(Event::character("9"), kNone);
  palette.handle_event(Event::key(NamedKey::Enter), kNone);
  auto invocation = palette.take_pending_invocation();
  ASSERT_TRUE(invocation);
  EXPECT_EQ(invocation->entry.target, "quillo.chart:s1:c1");
  EXPECT_EQ(payload_of(*invocation), "edit:c1:Sales | line | B2:C9");

  // An entry made by hand carries no action: there is nothing to encode.
  Invocation manual{CommandEntry{"x", "X", "", "quillo.workbook", std::nullopt, false}, "t"};
  EXPECT_FALSE(manual.encoded_action());
  // action_args stays empty even though the invocation's argument text is "t".
  EXPECT_TRUE(manual.action_args().empty());
}

}  // namespace
}  // namespace zarn::ui::widget::command_palette
