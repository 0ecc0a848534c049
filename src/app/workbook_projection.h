#pragma once
// What the shell keeps of the workbook between refreshes: the sheets' names, colours and
// projected cells, the workbook's conventions, and the active sheet's charts, comments and
// recalculated cells with the heads they were derived from. Drawing, events, search and the
// status line read it; only a refresh writes it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "actions/action_types.h"
#include "actions/typed_dispatch.h"
#include "app/projection.h"
#include "app/projection_patch.h"
#include "app/recalc_build.h"
#include "app/sheet_derivation.h"
#include "app/sheet_edit_hint.h"
#include "doc/annotations.h"
#include "doc/sheet_contents.h"
#include "model/cell_address.h"
#include "model/conventions.h"
#include "model/locale.h"
#include "model/number_format.h"
#include "runtime/crdt/document.h"

namespace quillo {

// The active sheet's cells as a refresh hands them to the grid, and after an edit the cells
// whose contents changed in place.
struct RefreshedSheet {
  std::shared_ptr<const SheetCellStore> cells;
  // True when the sheet list or any sheet's cells were read again, so the search index follows.
  bool workbook_reprojected = false;
  // Set when `cells` are those the last refresh handed over and only these of them changed
  // (by row, then column).
  std::optional<std::vector<CellCoord>> patched_cells;
  // Set when only these cells of these sheets changed for the search index.
  std::optional<std::vector<ProjectedSheetChanges>> search_changes;
};

class WorkbookProjection {
 public:
  using Document = zarn::crdt::Document;
  using Heads = std::vector<zarn::crdt::ChangeHash>;

  // Below this many inputs a sheet's recalculation engine is built at its first edit, within a
  // frame; from it on, on a worker as soon as the sheet is derived.
  static constexpr std::size_t kBuildAheadInputs = 16384;
  explicit WorkbookProjection(std::size_t build_ahead_from = kBuildAheadInputs)
      : build_ahead_from_(build_ahead_from) {}

  // ---- sheets ----
  const std::vector<std::string>& sheet_names() const { return sheet_names_; }
  const std::vector<std::optional<std::uint32_t>>& tab_colors() const { return tab_colors_; }
  // May lie past the last sheet between a document change and the next refresh, which clamps
  // it; every reader checks it.
  std::size_t active_sheet() const { return active_sheet_; }
  void set_active_sheet(std::size_t index) { active_sheet_ = index; }
  // The active sheet's name; none when the index is out of range.
  std::optional<std::string> active_sheet_title() const;

  // Sheets with an identity, in tab order. A sheet without one is left out, so positions here
  // are not tab positions.
  const std::vector<ProjectedSheet>& projected_sheets() const { return projected_sheets_; }
  // The identity of the sheet at tab `index`; empty when it has none or past the end.
  std::string projected_sheet_id_at(std::size_t index) const;
  // The identity of each tab, in tab order; none for a sheet without one.
  const std::vector<std::optional<std::string>>& sheet_identities() const {
    return sheet_identities_;
  }
  // The tab of the sheet whose identity is `identity`; never a sheet without one.
  std::optional<std::size_t> tab_of_identity(std::string_view identity) const;

  // The heads the sheet list and projections were last read at.
  const std::optional<Heads>& workbook_heads() const { return workbook_heads_; }

  // ---- the active sheet ----
  const std::vector<ChartRecord>& charts() const { return charts_; }
  const std::vector<CommentThread>& comments() const { return comments_; }
  const std::optional<DerivedSheet>& derived_sheet() const { return derived_sheet_; }
  std::size_t derived_sheet_index() const { return derived_sheet_index_; }
  // The shown format of a cell of the active sheet: stored, inferred, or General.
  NumberFormat cell_format(CellCoord cell) const;
  // What the cells of the active sheet hold now; null without a derived sheet.
  const SheetCellStore* active_cells() const {
    return derived_sheet_ ? active_cells_.get() : nullptr;
  }

  // ---- conventions ----
  const WorkbookConventions& settings() const { return settings_; }
  const Locale& user_locale() const { return user_locale_; }
  void set_user_locale(Locale locale) { user_locale_ = locale; }
  // The user's locale overridden field by field by the workbook's own choices.
  EffectiveConventions conventions() const;
  Currency currency() const { return conventions().currency; }

  // ---- changes ----
  // Dispatches the shell's own SetCells action and remembers which sheet it wrote, so the next
  // refresh re-derives that sheet alone; a refusal changes nothing and is answered.
  ActionCheck dispatch_cell_writes(TypedDispatchState& state, Document& doc,
                                   const QuilloAction& action);

  // Brings everything up to date with the document; none when neither the heads nor the active
  // sheet changed since the last derivation, which costs one heads comparison.
  std::optional<RefreshedSheet> refresh(const Document& doc);

  // Forgets the active sheet's derivation, so the next refresh derives it again.
  void forget_derived_sheet() { derived_sheet_.reset(); }

  // Whether the active sheet's recalculation engine is still being built on its worker.
  bool recalc_building() const { return build_.pending(active_generation_); }
  // Whether the active sheet's edits recalculate from an engine built already.
  bool recalc_ready() const { return active_ && active_->recalc; }

 private:
  // Gives the active derivation the engine its worker built for it, once built (or, with
  // `wait`, after waiting for it), before the derivation is written in place.
  void adopt_built_recalc(bool wait);
  bool only_edited_sheet_changed(const Heads& heads) const;
  std::optional<std::size_t> projected_position(const Document& doc, std::size_t sheet) const;
  bool reproject_edited_sheet(const Document& doc, std::optional<SheetDerivation>& derived_active,
                              std::size_t active);
  std::optional<RefreshedSheet> patch_own_edit(const Document& doc, Heads& heads,
                                               std::size_t active);
  std::optional<RefreshedSheet> patch_merged_change(const Document& doc, Heads& heads,
                                                    std::size_t active);
  // The active sheet's changed cells reach its projection (when it has one) and the list the
  // grid is given; the grid reads their contents from the derivation itself.
  void patch_active_cells(RefreshedSheet& out, std::optional<std::size_t> position,
                          SheetChanges changed);
  // Charts and comments read again; the heads become those of the derivation and projection.
  void settle_patch(const Document& doc, Heads& heads, std::size_t active);
  void reproject_workbook(const Document& doc, std::optional<SheetDerivation>& derived_active,
                          std::size_t active);
  // Keeps the derivation of a sheet other than the active one when its values may follow the
  // clock, so that later changes recalculate its clock readers without reading it again.
  void keep_clock_sheet(const std::string& identity, std::shared_ptr<SheetDerivation> derived);
  // Makes `derived` the active sheet's derivation, read by the grid through active_cells_ and
  // by search through the projected sheet of that identity.
  void set_active(std::shared_ptr<SheetDerivation> derived, const std::string& identity);
  // Lists the cells of every projected sheet read from a derivation, except the active one.
  void list_inactive_sheets(const std::string& active_identity);
  // Whether a copy of the projected sheets (a search snapshot) reads the active derivation,
  // which may then not be written in place.
  bool active_view_shared() const;
  // Whether the projected sheet at `position` reads the active derivation and nobody else
  // does, so that an edit may write the derivation in place.
  bool reads_active(std::size_t position) const;
  // Every kept sheet except the active one and those in `fresh` (derived at this change)
  // recalculates its clock readers; its projection follows, and the changed entries are added
  // to `changes` when given.
  void read_clocks_again(std::size_t active, std::span<const std::string> fresh,
                         std::vector<ProjectedSheetChanges>* changes);

  std::vector<std::string> sheet_names_;
  std::size_t active_sheet_ = 0;
  std::vector<std::optional<std::uint32_t>> tab_colors_;
  WorkbookConventions settings_;  // the workbook's own choices as last read
  Locale user_locale_;
  std::vector<ProjectedSheet> projected_sheets_;
  std::vector<std::optional<std::string>> sheet_identities_;  // one per tab
  std::optional<Heads> workbook_heads_;  // what the sheet list and projections were read at
  std::vector<ChartRecord> charts_;
  std::vector<CommentThread> comments_;
  std::optional<DerivedSheet> derived_sheet_;
  std::size_t derived_sheet_index_ = 0;
  std::optional<SheetEditHint> edit_hint_;
  Currency projection_currency_ = Currency::USD;  // what projected_sheets_ were read with
  // The active sheet as derived_sheet_ was derived, so a cell edit is applied to it instead of
  // reading the whole sheet again.
  // Shared with active_cells_, which the grid reads: edits change it in place.
  std::shared_ptr<SheetDerivation> active_;
  std::shared_ptr<const DerivedCells> active_cells_;
  Currency active_currency_ = Currency::USD;
  // Sheets other than the active one whose values may follow the clock, by identity, as of
  // workbook_heads_, derived with projection_currency_.
  std::unordered_map<std::string, std::shared_ptr<SheetDerivation>> clock_sheets_;
  // Counts the active derivations and every write of one in place: a build for an earlier one
  // is dropped.
  std::uint64_t active_generation_ = 0;
  std::size_t build_ahead_from_;
  // Last, so that its workers are joined before the derivations they read may go.
  RecalcBuild build_;
};

}  // namespace quillo
