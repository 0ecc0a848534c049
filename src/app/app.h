#pragma once
// The application object: one record that holds all of the shell's state and answers the
// toolkit's widget operations. The workbook document is never a field: the toolkit lends it
// to each operation that needs it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "actions/action_types.h"
#include "actions/typed_dispatch.h"
#include "app/projection.h"
#include "app/remembered_copy.h"
#include "app/selection_actions.h"
#include "app/sheet_edit_hint.h"
#include "app/workbook_search.h"
#include "doc/annotations.h"
#include "doc/sheet_contents.h"
#include "fill/fill_source.h"
#include "grid/grid_types.h"
#include "grid/grid_view.h"
#include "grid/ui_metrics.h"
#include "interchange/records/sheet_grid.h"
#include "interchange/worker/interchange_chooser.h"
#include "interchange/worker/interchange_job.h"
#include "model/conventions.h"
#include "model/locale.h"
#include "model/number_format.h"
#include "persist/persistence_jobs.h"
#include "persist/persistence_schedule.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/command_palette.h"
#include "runtime/ui/editable_label.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/operation.h"
#include "runtime/ui/portal.h"
#include "runtime/ui/status_bubble.h"
#include "runtime/ui/text_input.h"
#include "runtime/ui/widget.h"

namespace quillo {

// How long a status message stays before it fades.
inline constexpr zarn::ui::clock::Duration kStatusDisplayTime =
    std::chrono::seconds(1) + std::chrono::nanoseconds(900'000'000);

// Hit regions that layout and drawing record for the next events.
struct ToolbarButtonHit {
  std::string label;
  Rect rect;
  std::uint32_t command = 0;
  std::uint32_t parameter = 0;
  std::uint8_t menu = 0;
};
struct MenuItemHit {
  Rect rect;
  std::uint32_t command = 0;
  std::uint32_t parameter = 0;
};
struct SettingsOptionHit {
  Rect rect;
  std::uint8_t group = 0;
  std::uint8_t value = 0;
};
struct SheetTabHit {
  Rect rect;
  std::uint32_t sheet = 0;
};
struct TabMenuHit {
  Rect rect;
  std::uint32_t item = 0;
  std::uint32_t value = 0;
};
struct CardButtonHit {
  std::uint32_t action = 0;
  Rect rect;
};

struct TabRename {
  zarn::ui::widget::editable_label::EditableLabel label;
  std::uint32_t sheet = 0;
  Rect rect;
};

struct LastClick {
  zarn::ui::clock::Instant at;
  std::uint32_t col = 0;
  std::uint32_t row = 0;
};

using PendingReveal = std::variant<QuilloOperation::RevealSheet, QuilloOperation::RevealCell>;

class QuilloApp final : public zarn::ui::widget::Widget {
 public:
  using Document = zarn::crdt::Document;

  // Builds the grid, metrics, search catalogue and an empty palette; loads nothing and starts
  // no thread.
  QuilloApp();

  // ---- widget operations ----
  std::string_view type_name() const override { return "quillo::app::QuilloApp"; }
  std::string_view widget_name() const override { return "QuilloApp"; }
  std::optional<zarn::ui::widget::layout::NodeId> build_layout(
      zarn::ui::widget::LayoutCtx& ctx) override;
  void layout_node(zarn::ui::Point parent_origin, zarn::ui::widget::layout::NodeId node,
                   const zarn::ui::widget::layout::LayoutTree& tree) override;
  Rect bounds() const override { return bounds_rect; }
  void for_each_child(const std::function<void(Widget&)>& /*visit*/) override {}
  void set_reduced_motion(bool reduced) override;
  bool request_flag() const override { return false; }
  void clear_request_flag() override {}
  std::optional<zarn::ui::widget::command_palette::Invocation> take_pending_invocation() override;
  std::vector<zarn::ui::widget::command_palette::ControlActionBinding> control_action_bindings()
      const override;
  bool has_control_action_bindings() const override;
  std::optional<std::string> active_sheet_title() const override;
  std::vector<std::string> handled_operation_namespaces() const override;
  std::set<std::string> subtree_operation_namespaces() override;
  void ignore_operation_notice(zarn::ui::operation::OperationNotice /*notice*/) override {}
  bool needs_frame(zarn::ui::clock::Instant now) const override;
  bool needs_redraw() const override;
  void damage_rects(std::vector<Rect>& out) const override;
  void clear_redraw_flags() override;

  // Heads recorded by the first typed dispatch since the last call, leaving none.
  std::optional<std::vector<zarn::crdt::ChangeHash>> take_pending_request();

  // ---- refresh and cell writes ----
  // Brings the projection and the grid up to date; returns at once when neither the document's
  // heads nor the active sheet changed since the last derivation.
  void refresh_after_change(Document& doc);
  // One SetCells action for the active sheet, then a refresh; nothing for an empty list.
  void write_cell_inputs(Document& doc, std::vector<GridEdit> edits);
  void switch_to_sheet(Document& doc, std::size_t index);
  void add_sheet(Document& doc);
  NumberFormat active_cell_format() const;

  // ---- conventions ----
  EffectiveConventions active_merged_style() const;
  Currency active_style_byte() const;

  // ---- status ----
  // The text for the status pill, or none.
  std::optional<std::string> status_summary_text() const;
  // The per-frame step: stores the active cell's format and pokes the bubble when the text to
  // show changed.
  void update_status_summary(zarn::ui::clock::Instant now);
  // Shows the current status and keeps the pill from fading.
  void poke_status();

  std::string projected_sheet_id_at(std::size_t index) const;

  // Two charts and a resolved comment thread on the active sheet, through ordinary actions.
  void add_sample_annotations(Document& doc);

  // ---- clipboard and fill commands ----
  // Puts the selection's display texts on the clipboard and remembers the block; the document
  // is not touched, not even by a cut.
  void copy_or_cut_selection(bool cut);
  // Pastes the remembered block when the clipboard still holds its text, else the clipboard's
  // text parsed like typed input; one action on the active sheet, plus one clearing the source
  // sheet when a cut from another sheet is pasted.
  void paste_clipboard(Document& doc);
  // The two ways of paste_clipboard, at the selection's bounds.
  void paste_remembered_copy(Document& doc, const CellBounds& bounds);
  void paste_plain_text(Document& doc, const CellBounds& bounds, std::string text);
  // Carries out the grid's pending fill request, if any, as one action on the active sheet.
  void finish_fill_drag(Document& doc);
  FillSource fill_source_cell(std::uint32_t col, std::uint32_t row) const;

  // ---- selection actions and the action resource tree ----
  // The selection's commands, read afresh from the grid and the active sheet.
  SelectionActions selection_actions() const;
  std::vector<zarn::actions::Resource> root_resource(zarn::ui::state::State& state) override;
  // One page holding the workbook resource alone when asked from the start.
  zarn::ui::widget::ResourcePage action_resource(std::uint64_t start,
                                                 std::uint64_t count) override;
  std::optional<zarn::actions::Resource> resolve_resource(zarn::ui::state::State& state,
                                                          std::string_view address) override;

  // ---- background poll ----
  // Once per frame on the UI thread: loads the workbook on the first frame, takes the workers'
  // results, refreshes the view and starts a save when the document changed.
  void poll_background_work(zarn::ui::state::State& state) override;
  void poll_persistence_workers(Document& doc);
  void start_workbook_save(Document& doc);
  // Refused while a job is in flight; on success the status names the job.
  std::expected<void, std::string> start_interchange_job(Document& doc,
                                                         InterchangeDirection direction,
                                                         InterchangeFormat format,
                                                         std::filesystem::path path);
  // Records the outcome of the operation the lifecycle awaits; nothing when none is awaited.
  void report_io_outcome(std::optional<std::string> error);
  // One ImportSheets action, the last new sheet made active; answers the cells written.
  std::expected<std::uint64_t, std::string> apply_imported_sheets(
      Document& doc, std::span<const ImportedGrid> snapshots);

  // ---- workbook search ----
  // One provider sharing this object's catalogue, key set and cell addresses.
  std::vector<std::shared_ptr<zarn::ui::search::provider::SearchProvider>> search_provider()
      const override;

  // ---- command palette ----
  // Closes the other popups and opens the palette on every action of a freshly built resource
  // tree, "go-to-cell" first with the active cell's name as its argument.
  void open_command_palette(Document& doc);

  // ---- the record ----
  GridView grid;
  zarn::ui::widget::command_palette::CommandPalette palette;
  std::optional<TabRename> tab_rename;
  std::optional<zarn::ui::widget::text_input::TextInput> name_box;
  std::optional<std::uint32_t> tab_menu;

  // Background work in flight.
  std::optional<PersistenceReceiver> persistence_receiver;
  std::optional<ChooserRequest> chooser_request;

  // Hit lists.
  std::vector<ToolbarButtonHit> toolbar_buttons;
  std::vector<MenuItemHit> menu_items;
  std::vector<SettingsOptionHit> settings_options;
  std::vector<SheetTabHit> sheet_tabs;
  std::vector<TabMenuHit> tab_menu_items;
  std::vector<CardButtonHit> card_buttons;

  // Projection of the workbook.
  std::vector<std::string> sheet_names;
  std::size_t active_sheet = 0;
  std::vector<std::optional<std::uint32_t>> tab_colors;
  WorkbookConventions settings;  // the workbook's own choices as last read
  std::vector<ProjectedSheet> projected_sheets;
  std::optional<std::vector<zarn::crdt::ChangeHash>> workbook_heads;
  std::vector<ChartRecord> charts;
  std::vector<CommentThread> comments;
  std::optional<DerivedSheet> derived_sheet;
  std::size_t derived_sheet_index = 0;
  // The last cell edit this object dispatched, so the next refresh re-derives that sheet alone.
  std::optional<SheetEditHint> edit_hint;
  Currency projection_currency = Currency::USD;  // what projected_sheets were read with
  // The active sheet's inputs and stored formats as derived_sheet was derived from them, so a
  // cell edit is applied to them instead of reading the whole sheet again.
  std::optional<SheetContents> active_contents;
  Currency active_contents_currency = Currency::USD;

  std::string status = "Ready";
  std::string status_summary;
  NumberFormat active_format;
  zarn::ui::status_bubble::StatusBubble bubble{kStatusDisplayTime};

  TypedDispatchState dispatch_state;

  // Operation lifecycle.
  std::optional<std::pair<zarn::ui::operation::OperationId, QuilloOperation>> queued_operation;
  bool awaiting_operation = false;
  zarn::ui::operation::OperationId running_operation_id;
  bool confirm_requested = false;
  zarn::ui::operation::OperationId confirmed_operation_id;
  std::optional<zarn::ui::operation::OperationOutcome> operation_outcome;
  std::optional<PendingReveal> pending_reveal;

  std::uint64_t persistence_generation = 0;
  std::uint64_t operation_generation = 0;

  // Persistence.
  Locale user_locale;
  PendingPersistence pending_persistence = PendingIdle{};
  Heads saved_heads;
  std::optional<Heads> preload_heads;
  std::optional<MonotonicInstant> persistence_failure_stamp;
  bool loaded = false;
  bool load_started = false;

  UiMetrics metrics;
  WorkbookSearchProvider search;
  double scale = 1.0;

  Rect bounds_rect;
  Rect toolbar_rect;
  Rect grid_rect;
  Rect tab_band_rect;
  Rect menu_rect;
  Rect settings_rect;
  Rect plus_rect;
  Rect tab_menu_rect;
  Rect name_box_rect;
  Rect fx_rect;
  Rect formula_text_rect;
  std::vector<double> formula_caret_stops;

  double pointer_x = 0.0;
  double pointer_y = 0.0;
  std::optional<LastClick> last_click;

  std::uint8_t open_menu = 0;  // 0 none, 1 File, 2 Format, 3 More
  bool settings_open = false;
  bool loading = false;
  bool text_drag = false;
  bool redraw_requested = true;
  bool screenshot_only = false;
  bool status_pinned = false;
  bool reduced_motion = false;

  // Clipboard: the last copy or cut, none at start.
  std::optional<RememberedCopy> remembered_copy;

  // Background poll: the interchange job in flight, and the saved workbook the load read.
  std::optional<InterchangeReceiver> interchange_receiver;
  std::optional<std::uint64_t> running_job;
  std::optional<std::uint64_t> cancelled_generation;
  StagedInterchange staged_interchange;
  std::optional<std::filesystem::path> loading_workbook_path;
  // An unreadable workbook file that could not be moved aside: no save may replace it.
  bool workbook_save_blocked = false;

 private:
  // Dispatches a SetCells action, remembering which sheet it wrote for the next refresh.
  void dispatch_cell_writes(Document& doc, const QuilloAction& action);
};

// The launch configuration's factory.
std::unique_ptr<zarn::ui::widget::Widget> quillo_app_factory();

}  // namespace quillo
