#pragma once
// The application object: the widget the toolkit drives. It owns the shell's parts (the
// workbook projection, persistence, interchange, the operation lifecycle, the chrome layout
// and popups, the status line) and wires them together; each part keeps its own state. The
// workbook document is never a field: the toolkit lends it to each operation that needs it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actions/action_types.h"
#include "actions/typed_dispatch.h"
#include "app/command_context.h"
#include "app/interchange_jobs.h"
#include "app/operation_lifecycle.h"
#include "app/remembered_copy.h"
#include "app/sample_workbook.h"
#include "app/selection_actions.h"
#include "app/status_line.h"
#include "app/workbook_persistence.h"
#include "app/workbook_projection.h"
#include "app/workbook_search.h"
#include "grid/grid_view.h"
#include "grid/ui_metrics.h"
#include "interchange/records/sheet_grid.h"
#include "model/conventions.h"
#include "model/number_format.h"
#include "runtime/crdt/document.h"
#include "runtime/ui/a11y.h"
#include "runtime/ui/clipboard.h"
#include "runtime/ui/clock.h"
#include "runtime/ui/command_palette.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/operation.h"
#include "runtime/ui/widget.h"
#include "shell/annotation_command.h"
#include "shell/chrome_layout.h"
#include "shell/menu_command.h"
#include "shell/paint_kit.h"
#include "shell/shell_popups.h"
#include "shell/tab_menu.h"

namespace quillo {

class QuilloApp final : public zarn::ui::widget::Widget {
 public:
  using Document = zarn::crdt::Document;

  // Builds the grid, metrics, search catalogue and an empty palette; loads nothing and starts
  // no thread. The toolkit reaches the widget operations through a Widget&.
  QuilloApp();

  // ---- the parts ----
  // Read-only: a part changes through its own verbs, called by this object or by a command it
  // runs, never by a caller reaching in.
  const WorkbookProjection& projection() const { return projection_; }
  const WorkbookPersistence& persistence() const { return persistence_; }
  const InterchangeJobs& interchange() const { return interchange_; }
  const OperationLifecycle& operations() const { return operations_; }
  const ChromeLayout& chrome() const { return chrome_; }
  const ShellPopups& popups() const { return popups_; }
  const StatusLine& status_line() const { return status_; }
  const WorkbookSearchProvider& search() const { return search_; }
  const UiMetrics& metrics() const { return metrics_; }
  const GridView& grid() const { return grid_; }
  const zarn::ui::widget::command_palette::CommandPalette& palette() const { return palette_; }
  TypedDispatchState& dispatch_state() { return dispatch_state_; }
  const std::optional<RememberedCopy>& remembered_copy() const { return remembered_copy_; }
  // Lays the shell out inside `bounds` (the widget's layout does this every frame).
  void set_bounds(const Rect& bounds);

  // Screenshot runs show the sample workbook and never save.
  void set_screenshot_only(bool screenshot_only) { screenshot_only_ = screenshot_only; }

  // ---- commands ----
  // Runs `command` (a free function over a CommandContext) with `doc` lent, then applies its
  // outcome: the status it names, the popup it changed, and the redraw.
  template <class Command, class... Args>
  CommandOutcome run(Document& doc, Command&& command, Args&&... args) {
    CommandContext context = command_context(doc);
    CommandOutcome outcome =
        std::invoke(std::forward<Command>(command), context, std::forward<Args>(args)...);
    apply(outcome);
    return outcome;
  }

  // ---- refresh and cell writes ----
  // Brings the projection and the grid up to date; returns at once when neither the document's
  // heads nor the active sheet changed since the last derivation.
  void refresh_after_change(Document& doc);
  // One SetCells action for the active sheet, then a refresh; nothing for an empty list. A
  // refusal shows "Edit refused: {reason}", and a refused edit of one cell's text (the in-cell
  // editor's commit) is opened again on that cell with its text.
  ActionCheck write_cell_inputs(Document& doc, std::vector<GridEdit> edits);

  // Keeps the status pill from fading, as a screenshot of a message needs.
  void poke_status();

  // ---- background work ----
  // Takes the load and save workers' results.
  void poll_persistence_workers(Document& doc);
  // Starts a save when the document changed since the last one; while saves are blocked, says
  // again that changes will not be kept.
  void start_workbook_save(Document& doc);
  // Refused while a job is in flight; on success the status names the job.
  std::expected<void, std::string> start_interchange_job(Document& doc,
                                                         InterchangeDirection direction,
                                                         InterchangeFormat format,
                                                         std::filesystem::path path);
  // One ImportSheets action, the last new sheet made active; answers the cells written.
  std::expected<std::uint64_t, std::string> apply_imported_sheets(
      Document& doc, std::span<const ImportedGrid> snapshots);

  // ---- screenshot scenes ----
  // The workbook-loading flag: the grid area shows the "Opening workbook…" scrim.
  bool loading() const { return loading_; }
  void set_loading(bool loading);
  bool reduced_motion() const { return reduced_motion_; }

 private:
  // Tests stage states no input reaches (a worker that cannot start, a given active sheet)
  // through this one named door (tests/src/app/app_test_seam.h); the program never uses it.
  friend struct QuilloAppTestSeam;

  // ---- widget operations: only the toolkit calls these, through a Widget& ----
  std::string_view type_name() const override { return "quillo::app::QuilloApp"; }
  std::string_view widget_name() const override { return "QuilloApp"; }
  std::optional<zarn::ui::widget::layout::NodeId> build_layout(
      zarn::ui::widget::LayoutCtx& ctx) override;
  void layout_node(zarn::ui::Point parent_origin, zarn::ui::widget::layout::NodeId node,
                   const zarn::ui::widget::layout::LayoutTree& tree) override;
  Rect bounds() const override { return chrome_.bounds(); }
  void for_each_child(const std::function<void(Widget&)>& /*visit*/) override {}
  void set_reduced_motion(bool reduced) override;
  bool request_flag() const override { return false; }
  void clear_request_flag() override {}
  std::optional<zarn::ui::widget::command_palette::Invocation> take_pending_invocation() override;
  // A palette command whose action the host ran was refused: "{what} refused: {reason}".
  void invocation_refused(std::string_view what, const zarn::actions::ActionError& error) override;
  std::vector<zarn::ui::widget::command_palette::ControlActionBinding> control_action_bindings()
      const override;
  bool has_control_action_bindings() const override;
  std::optional<std::string> active_sheet_title() const override;
  std::vector<std::string> handled_operation_namespaces() const override;
  std::set<std::string> subtree_operation_namespaces() override;
  void ignore_operation_notice(zarn::ui::operation::OperationNotice /*notice*/) override {}
  // Handled, not handled (another program's or a Document operation), or the error. An import
  // or export with a path is only begun, never run directly.
  zarn::ui::operation::RunOutcome run_operation(const zarn::ui::operation::Invocation& invocation,
                                                zarn::ui::state::State& state) override;
  std::expected<bool, std::string> try_run_operation(
      const zarn::ui::operation::Invocation& invocation, zarn::ui::state::State& state) override;
  // Starts an operation under `id`: an import or export stays pending until its outcome is
  // taken, and only one may be queued, running or untaken at a time.
  zarn::ui::operation::BeginOutcome begin_operation(
      const zarn::ui::operation::Invocation& invocation, zarn::ui::operation::OperationId id,
      zarn::ui::state::State& state) override;
  // The stored outcome of `id`, or nothing. With `cancel`, a queued or awaited import or
  // export `id` ends first, before it changed data or files.
  std::optional<zarn::ui::operation::OperationOutcome> take_operation_result(
      zarn::ui::operation::OperationId id, bool cancel) override;
  bool needs_frame(zarn::ui::clock::Instant now) const override;
  bool needs_redraw() const override;
  void damage_rects(std::vector<Rect>& out) const override;
  void clear_redraw_flags() override;
  // The whole window into the frame's scene, recording the card buttons and the formula text's
  // caret stops for the next events.
  void draw(zarn::ui::widget::PaintCtx& ctx) override;
  // draw, then the peers' marks over the tabs of the sheets they are on.
  void paint(zarn::ui::widget::PaintCtx& ctx) override;
  // Hands the event to the element it belongs to: the rename editor or the name box while
  // open, else keys, wheel, pointer moves and presses in turn.
  void handle_event(const zarn::ui::event::Event& ev, zarn::ui::event::Modifiers mods,
                    zarn::ui::state::State& state, double scale, bool& handled) override;
  // The tree assistive tools read, built afresh from the current state: the toolbar and text
  // fields, the sheet tabs, the grid window on screen and the annotation cards.
  zarn::ui::a11y::AccessNode build_access_tree() const override;
  // Acts on the element whose accessible id is `id`; true when it was recognised and acted on.
  // Default and press activations are handled; the card buttons answer the default only.
  bool activate_access_id(std::string_view id, zarn::ui::a11y::ActivationKind kind,
                          zarn::ui::state::State& state) override;
  std::vector<zarn::actions::Resource> root_resource(zarn::ui::state::State& state) override;
  // One page holding the workbook resource alone when asked from the start.
  zarn::ui::widget::ResourcePage action_resource(std::uint64_t start, std::uint64_t count) override;
  std::optional<zarn::actions::Resource> resolve_resource(zarn::ui::state::State& state,
                                                          std::string_view address) override;
  // Once per frame on the UI thread: loads the workbook on the first frame, takes the workers'
  // results, refreshes the view and starts a save when the document changed.
  void poll_background_work(zarn::ui::state::State& state) override;
  // A load or save in flight, or edits not saved yet (screenshot runs never save).
  bool background_work_pending(const zarn::ui::state::State& state) const override;
  // The in-cell editor and the rename editor are committed; the name box holds nothing to keep.
  std::optional<std::string> commit_typed_text(zarn::ui::state::State& state) override;
  // A close waits for the save: the status says so.
  void close_requested(zarn::ui::state::State& state) override;
  // Edits not on disk (a close cut short, saves that cannot be made), and why.
  std::optional<std::string> unsaved_changes(const zarn::ui::state::State& state) const override;
  // What a waiting close shows: the save, and what keeps it from ending when something does.
  std::string close_wait_status() const;
  // One provider sharing this object's catalogue.
  std::vector<std::shared_ptr<zarn::ui::search::provider::SearchProvider>> search_provider()
      const override;

  // What making the workbook ready sets.
  ReadyParts ready_parts() {
    return ReadyParts{projection_, grid_, persistence_, screenshot_only_};
  }
  // Installs freshly measured metrics and lays the shell out again.
  void set_metrics(UiMetrics metrics);
  // The first frame: starts the load worker, or makes the workbook ready at once.
  void start_workbook_load(Document& doc);
  // Makes the workbook ready after the load ended, taking in a saved workbook's sheets first.
  void finish_workbook_load(Document& doc, LoadEnded ended);
  // Memory ran out while the saved workbook was taken in: the running document goes back to
  // what it was (blank when it had no history), the file is kept and saves are blocked.
  void open_without_saved_workbook(Document& doc, bool had_history);
  // While no save may replace the workbook file, an edit after the status faded says so again.
  void remind_changes_not_saved(Document& doc);
  // refresh_after_change that survives running out of memory, with a status instead.
  void refresh_in_memory(Document& doc);
  // The operations over the lent document: handled (true), not handled (false), or the error.
  std::expected<bool, std::string> run_quillo_operation(zarn::actions::OperationKind kind,
                                                        std::string_view type,
                                                        std::span<const std::uint8_t> payload,
                                                        Document& doc);
  zarn::ui::operation::BeginOutcome begin_quillo_operation(zarn::actions::OperationKind kind,
                                                           std::string_view type,
                                                           std::span<const std::uint8_t> payload,
                                                           zarn::ui::operation::OperationId id,
                                                           Document& doc);
  // A run of an operation already decoded and of the right kind.
  std::expected<bool, std::string> run_decoded_operation(Document& doc,
                                                         const QuilloOperation& operation);
  void go_to_cell(Document& doc, std::string_view reference);
  // The next frame's reveal of a sheet or cell, stored by a RevealSheet or RevealCell run.
  void carry_out_pending_reveal(Document& doc);
  // The chooser's answer, the worker's result, and the commit of a confirmed staged result.
  void start_queued_interchange(Document& doc);
  void poll_interchange_results(Document& doc);
  void take_chooser_answer(Document& doc);
  void take_interchange_answer(Document& doc);
  void commit_staged_interchange(Document& doc);
  // Publishes an export or applies an import; answers the status announcing it.
  std::expected<std::string, std::string> apply_interchange(Document& doc, InterchangeFormat format,
                                                            InterchangeOutcome outcome);
  // Commits an open in-cell edit, as every move of the active cell or sheet does first; false
  // when the edit was refused (its editor is open again and the status says why).
  bool commit_open_edit(Document& doc);
  void layout_toolbar();
  void layout_open_popup();
  // The event routing over the lent document, and the keys held while the workbook loaded.
  void route_event(Document& doc, const zarn::ui::event::Event& ev, zarn::ui::event::Modifiers mods,
                   double scale, bool& handled);
  void run_held_keys(Document& doc);
  // The routing steps; each answers whether it took the event.
  bool route_rename_editor(Document& doc, const zarn::ui::event::Event& ev,
                           zarn::ui::event::Modifiers mods, double scale);
  bool route_name_box(Document& doc, const zarn::ui::event::Event& ev,
                      zarn::ui::event::Modifiers mods, double scale);
  bool route_key(Document& doc, const zarn::ui::event::Event& ev, zarn::ui::event::Modifiers mods,
                 double scale);
  bool route_edit_shortcut(Document& doc, char letter);
  // A paste asks the clipboard and goes in when its text arrives, into the cells or into the
  // open editor; a key or a button pressed meanwhile cancels it (Escape does nothing else).
  void start_paste(Document& doc, bool into_editor);
  void finish_paste(Document& doc);
  bool cancel_paste(const zarn::ui::event::Event& ev);
  bool route_wheel(const zarn::ui::event::Wheel& wheel, double scale);
  bool route_pointer_move();
  bool route_button(Document& doc, const zarn::ui::event::PointerButton& button,
                    zarn::ui::event::Modifiers mods);
  bool route_primary_press(Document& doc, zarn::ui::event::Modifiers mods);
  bool route_popup_press(Document& doc, bool& handled);
  bool route_chrome_press(Document& doc, zarn::ui::event::Modifiers mods);
  bool press_grid(Document& doc, zarn::ui::event::Modifiers mods);
  // The open popup's items, in the order its accessible node lists them: how many, which one
  // lies under a point, and choosing one as a press on it does.
  std::size_t popup_item_count() const;
  std::optional<std::size_t> popup_item_at(zarn::ui::Point p) const;
  void choose_popup_item(Document& doc, std::size_t index);
  // While a menu, the settings panel or the tab menu is open it takes every key (true): arrows,
  // Home, End and a typed letter move its cursor, Return and Space choose its item, Escape
  // closes it, and any other key does nothing. False when none is open.
  bool route_popup_key(Document& doc, const zarn::ui::event::KeyEvent& key,
                       zarn::ui::event::Modifiers mods);
  // The text each item of the open popup shows, in item order; empty for a colour swatch.
  std::vector<std::string> popup_item_labels() const;
  // The Menu key, or Shift+F10, outside an in-cell edit.
  bool opens_context_menu(const zarn::ui::event::KeyEvent& key,
                          zarn::ui::event::Modifiers mods) const;
  // The tab menu of `sheet` with the keyboard on its first item.
  void open_tab_menu_at_first_item(Document& doc, std::uint32_t sheet);
  // The accessible activation over the lent document; a click on an open popup's item.
  bool activate_access_id(std::string_view id, zarn::ui::a11y::ActivationKind kind, Document& doc);
  bool activate_popup_item(std::string_view id, Document& doc);
  // The open popup's items as accessible nodes; none while no popup is open.
  std::optional<zarn::ui::a11y::AccessNode> open_popup_access_node() const;
  // The drawing steps that need more than the shell's painters.
  void draw_metrics(const zarn::ui::text_render::TextRenderer& renderer,
                    const zarn::ui::tokens::Theme& theme);
  void draw_cards(const PaintKit& kit);
  const std::vector<std::vector<double>>& card_chart_numbers(const DerivedSheet& derived,
                                                             const SheetCellStore& cells);
  void draw_scrim(const PaintKit& kit);
  void draw_status_pill(const PaintKit& kit);
  void draw_popups(const PaintKit& kit);
  ShellLayoutInput layout_input() const;
  // The parts a command is lent, with `doc`.
  CommandContext command_context(Document& doc);
  // The one place a command's outcome takes effect, and the redraw is requested.
  void apply(const CommandOutcome& outcome);

  GridView grid_;
  zarn::ui::widget::command_palette::CommandPalette palette_;
  WorkbookProjection projection_;
  WorkbookPersistence persistence_;
  InterchangeJobs interchange_;
  OperationLifecycle operations_;
  ChromeLayout chrome_;
  ShellPopups popups_;
  StatusLine status_;
  // The heads at the last reminder that changes will not be saved.
  Heads reminded_heads_;
  bool blocked_announced_ = false;
  // A close waits for the save; the status says why until the process ends.
  bool close_waits_ = false;
  WorkbookSearchProvider search_;
  UiMetrics metrics_;
  TypedDispatchState dispatch_state_;
  // The last copy or cut, none at start.
  std::optional<RememberedCopy> remembered_copy_;
  struct PendingPaste {
    std::unique_ptr<zarn::ui::text_selection::ClipboardRead> read;
    bool into_editor = false;
    bool waited = false;  // the status says it waits
  };
  std::optional<PendingPaste> pending_paste_;
  double scale_ = 1.0;
  // The last primary press on a grid cell, for double clicks.
  struct LastClick {
    zarn::ui::clock::Instant at;
    CellCoord cell;
  };
  std::optional<LastClick> last_click_;
  zarn::ui::Point pointer_;
  // A press on the formula text drags the editor's selection until the next release.
  bool text_drag_ = false;
  bool loading_ = false;
  // Keys pressed while the saved workbook is loading; they run, in order, once it is ready, so
  // nothing typed meanwhile is lost.
  struct HeldKey {
    zarn::ui::event::Event event;
    zarn::ui::event::Modifiers mods;
    double scale = 1.0;
  };
  std::vector<HeldKey> held_keys_;
  // The plotted numbers of the charts on cards, kept while the derived cells they were read
  // from stay the same, so a frame never walks the sheet.
  struct ChartNumbers {
    std::vector<zarn::crdt::ChangeHash> heads;
    std::size_t sheet = 0;
    std::vector<ChartRecord> charts;
    std::vector<std::vector<double>> numbers;
  };
  std::optional<ChartNumbers> chart_numbers_;
  bool redraw_requested_ = true;
  // Once a close has begun, a chooser still open is waited for: its file is taken in first.
  bool closing_ = false;
  bool screenshot_only_ = false;
  bool reduced_motion_ = false;
};

// The launch configuration's factory.
std::unique_ptr<zarn::ui::widget::Widget> quillo_app_factory();

}  // namespace quillo
