// Bringing the shell's projection of the workbook up to date after the document may have
// changed. Called on every frame, so the unchanged case costs one heads comparison.

#include "app/workbook_projection.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "app/sheet_derivation.h"
#include "doc/doc_changes.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_settings.h"
#include "doc/doc_sheets.h"

namespace quillo {

std::optional<std::string> WorkbookProjection::active_sheet_title() const {
  if (active_sheet_ >= sheet_names_.size()) return std::nullopt;
  return sheet_names_[active_sheet_];
}

std::string WorkbookProjection::projected_sheet_id_at(std::size_t index) const {
  if (index >= sheet_identities_.size()) return {};
  return sheet_identities_[index].value_or(std::string());
}

std::optional<std::size_t> WorkbookProjection::tab_of_identity(std::string_view identity) const {
  for (std::size_t i = 0; i < sheet_identities_.size(); ++i) {
    if (sheet_identities_[i] && *sheet_identities_[i] == identity) return i;
  }
  return std::nullopt;
}

NumberFormat WorkbookProjection::cell_format(CellCoord cell) const {
  const SheetCellStore* cells = active_cells();
  const NumberFormat* format = cells ? cells->format(cell) : nullptr;
  return format ? *format : NumberFormat{};
}

EffectiveConventions WorkbookProjection::conventions() const {
  return merge_style_bytes(user_locale_, settings_);
}

ActionCheck WorkbookProjection::dispatch_cell_writes(TypedDispatchState& state, Document& doc,
                                                     const QuilloAction& action) {
  Heads before = doc.heads();
  const bool projection_current = workbook_heads_ && *workbook_heads_ == before;
  ActionCheck applied = quillo_action_invocation(state, doc, action);
  Heads after = doc.heads();
  edit_hint_.reset();
  if (!projection_current || after == before) return applied;
  // The action writes the sheet its identity names, wherever that sheet now stands.
  const auto* cells = action.get_if<QuilloAction::SetCells>();
  if (cells == nullptr) return applied;
  if (const auto index = doc_resolve_sheet_identity(doc, cells->sheet_id)) {
    edit_hint_ = SheetEditHint{std::move(before), std::move(after), *index, cells->cells};
  }
  return applied;
}

// Only the sheet of the shell's own cell edit changed since the projection was read: names,
// colours, settings and the other sheets are as they were.
bool WorkbookProjection::only_edited_sheet_changed(const Heads& heads) const {
  return edit_hint_ && workbook_heads_ && edit_hint_->before == *workbook_heads_ &&
         edit_hint_->after == heads && projection_currency_ == currency();
}

// Where the sheet at `sheet` stands among the projected sheets; none when the projection does
// not line up with the document or the sheet has no identity.
std::optional<std::size_t> WorkbookProjection::projected_position(const Document& doc,
                                                                  std::size_t sheet) const {
  if (doc_sheet_count(doc) != sheet_names_.size() || sheet >= sheet_names_.size()) {
    return std::nullopt;
  }
  const auto identity = doc_sheet_identity(doc, sheet);
  if (!identity) return std::nullopt;
  std::size_t position = 0;
  for (std::size_t i = 0; i < sheet; ++i) {
    if (doc_sheet_identity(doc, i)) ++position;
  }
  if (position >= projected_sheets_.size() || projected_sheets_[position].identity != *identity) {
    return std::nullopt;
  }
  return position;
}

// Re-projects the edited sheet alone; false when the projection does not line up with the
// document, so the caller reads the whole workbook instead.
bool WorkbookProjection::reproject_edited_sheet(const Document& doc,
                                                std::optional<SheetDerivation>& derived_active,
                                                std::size_t active) {
  const std::size_t sheet = edit_hint_->sheet;
  if (doc_sheet_count(doc) == sheet_names_.size() && sheet < sheet_names_.size() &&
      !doc_sheet_identity(doc, sheet)) {
    return true;  // sheets without an identity are not projected
  }
  const auto position = projected_position(doc, sheet);
  if (!position) return false;
  SheetDerivation derived = derive_sheet(doc, sheet, projection_currency_);
  const std::string identity = projected_sheets_[*position].identity;
  if (sheet == active) {
    // Read from the derivation once set_active links it.
    projected_sheets_[*position] = ProjectedSheet{identity, derived.contents.name, {}, nullptr};
    derived_active = std::move(derived);
  } else {
    projected_sheets_[*position] = project_sheet(identity, derived);
    keep_clock_sheet(identity, std::make_shared<SheetDerivation>(std::move(derived)));
  }
  read_clocks_again(active, {&identity, 1}, nullptr);
  return true;
}

void WorkbookProjection::keep_clock_sheet(const std::string& identity,
                                          std::shared_ptr<SheetDerivation> derived) {
  if (derived->reads_clock()) {
    clock_sheets_.insert_or_assign(identity, std::move(derived));
  } else {
    clock_sheets_.erase(identity);
  }
}

void WorkbookProjection::read_clocks_again(std::size_t active, std::span<const std::string> fresh,
                                           std::vector<ProjectedSheetChanges>* changes) {
  const std::string active_identity = projected_sheet_id_at(active);
  for (auto& [identity, derived] : clock_sheets_) {
    if (identity == active_identity || std::ranges::find(fresh, identity) != fresh.end()) continue;
    const auto projected =
        std::ranges::find(projected_sheets_, identity, &ProjectedSheet::identity);
    if (projected == projected_sheets_.end()) continue;
    const SheetChanges changed = apply_stored_cells(*derived, {});
    if (changed.cells.empty()) continue;
    ProjectedSheetChanges patched = patch_projected_sheet(*projected, *derived, changed);
    if (changes && !patched.empty()) {
      changes->push_back(std::move(patched));
    }
  }
}

// The shell's own edit of the active sheet, applied to its derivation and projection: only
// the changed cells are formatted, handed to the grid and indexed again.
std::optional<RefreshedSheet> WorkbookProjection::patch_own_edit(const Document& doc, Heads& heads,
                                                                 std::size_t active) {
  const SheetEditHint& hint = *edit_hint_;
  if (hint.sheet != active || !active_ || !derived_sheet_ || derived_sheet_index_ != active ||
      derived_sheet_->heads != hint.before || active_currency_ != currency()) {
    return std::nullopt;
  }
  // An edit before the engine is built waits for it: that costs no more than building it here.
  adopt_built_recalc(true);
  const auto position = projected_position(doc, active);
  if (!position || !reads_active(*position)) return std::nullopt;

  ++active_generation_;
  SheetChanges changed = apply_cell_writes(*active_, hint.writes, active_currency_);
  RefreshedSheet out;
  out.cells = active_cells_;
  out.workbook_reprojected = true;
  out.search_changes.emplace();
  patch_active_cells(out, position, std::move(changed));
  read_clocks_again(active, {}, &*out.search_changes);
  settle_patch(doc, heads, active);
  return out;
}

void WorkbookProjection::patch_active_cells(RefreshedSheet& out,
                                            std::optional<std::size_t> position,
                                            SheetChanges changed) {
  if (position) {
    out.search_changes->push_back(
        patch_projected_sheet(projected_sheets_[*position], *active_, changed));
  }
  out.patched_cells = std::move(changed.cells);
}

void WorkbookProjection::settle_patch(const Document& doc, Heads& heads, std::size_t active) {
  charts_ = doc_read_charts(doc, active);
  comments_ = doc_read_comments(doc, active);
  derived_sheet_->heads = heads;
  workbook_heads_ = std::move(heads);
}

// A change that did not come from the shell (a merge) and wrote only cells, charts and
// comments: the written cells of the active sheet are read and applied to its derivation as an
// edit would be; another sheet whose cells were written is derived again on its own.
std::optional<RefreshedSheet> WorkbookProjection::patch_merged_change(const Document& doc,
                                                                      Heads& heads,
                                                                      std::size_t active) {
  if (!workbook_heads_ || !active_ || !derived_sheet_ || derived_sheet_index_ != active ||
      derived_sheet_->heads != *workbook_heads_ || active_currency_ != currency() ||
      projection_currency_ != currency() || !active_->contents.canonical_keys ||
      doc_sheet_count(doc) != sheet_names_.size()) {
    return std::nullopt;
  }
  const auto written = doc_cells_written_since(doc, *workbook_heads_);
  if (!written) return std::nullopt;
  // The change is applied in place: the engine being built for the sheet is waited for.
  adopt_built_recalc(true);
  if (const auto position = projected_position(doc, active); position && !reads_active(*position)) {
    return std::nullopt;
  }
  // Where each written sheet stands among the projected ones, checked before anything changes.
  std::vector<std::optional<std::size_t>> positions;
  for (const SheetCellsWritten& sheet : *written) {
    positions.push_back(projected_position(doc, sheet.sheet));
    if (!positions.back() && doc_sheet_identity(doc, sheet.sheet)) return std::nullopt;
  }

  ++active_generation_;
  RefreshedSheet out;
  out.cells = active_cells_;
  out.workbook_reprojected = true;
  out.search_changes.emplace();
  out.patched_cells.emplace();
  std::vector<std::string> fresh;
  bool active_written = false;
  for (std::size_t i = 0; i < written->size(); ++i) {
    const SheetCellsWritten& sheet = (*written)[i];
    const auto& position = positions[i];
    if (sheet.sheet != active) {
      if (!position) continue;  // sheets without an identity are not projected
      const std::string identity = projected_sheets_[*position].identity;
      SheetDerivation derived = derive_sheet(doc, sheet.sheet, projection_currency_);
      ProjectedSheet now = project_sheet(identity, derived);
      out.search_changes->push_back(projected_sheet_changes(projected_sheets_[*position], now));
      projected_sheets_[*position] = std::move(now);
      keep_clock_sheet(identity, std::make_shared<SheetDerivation>(std::move(derived)));
      fresh.push_back(identity);
      continue;
    }
    active_written = true;
    std::vector<StoredCell> cells;
    cells.reserve(sheet.cells.size());
    for (const CellCoord cell : sheet.cells) {
      cells.push_back(doc_read_stored_cell(doc, active, cell, active_currency_));
    }
    patch_active_cells(out, position, apply_stored_cells(*active_, cells));
  }
  // The active sheet's clock readers, when the change wrote none of its cells.
  if (!active_written && active_->reads_clock()) {
    patch_active_cells(out, projected_position(doc, active), apply_stored_cells(*active_, {}));
  }
  read_clocks_again(active, fresh, &*out.search_changes);
  settle_patch(doc, heads, active);
  return out;
}

// Names, colours, settings and every sheet's projection.
void WorkbookProjection::reproject_workbook(const Document& doc,
                                            std::optional<SheetDerivation>& derived_active,
                                            std::size_t active) {
  sheet_names_ = doc_sheet_names(doc);
  tab_colors_ = doc_sheet_colors(doc);
  settings_ = doc_read_settings(doc);
  const Currency now = currency();
  projection_currency_ = now;

  std::vector<ProjectedSheet> sheets;
  sheets.reserve(sheet_names_.size());
  sheet_identities_.assign(sheet_names_.size(), std::nullopt);
  clock_sheets_.clear();
  for (std::size_t i = 0; i < sheet_names_.size(); ++i) {
    auto identity = doc_sheet_identity(doc, i);
    if (!identity) continue;
    sheet_identities_[i] = *identity;
    SheetDerivation derived = derive_sheet(doc, i, now);
    if (i == active) {
      // Read from the derivation once set_active links it.
      sheets.push_back(ProjectedSheet{*identity, derived.contents.name, {}, nullptr});
      derived_active = std::move(derived);
    } else {
      sheets.push_back(project_sheet(*identity, derived));
      keep_clock_sheet(*identity, std::make_shared<SheetDerivation>(std::move(derived)));
    }
  }
  projected_sheets_ = std::move(sheets);
}

void WorkbookProjection::set_active(std::shared_ptr<SheetDerivation> derived,
                                    const std::string& identity) {
  active_ = std::move(derived);
  ++active_generation_;
  active_cells_ = std::make_shared<const DerivedCells>(active_);
  list_inactive_sheets(identity);
  const auto entry = std::ranges::find(projected_sheets_, identity, &ProjectedSheet::identity);
  if (identity.empty() || entry == projected_sheets_.end()) return;
  // The view has an owner of its own, so that its count says who else reads the derivation.
  auto owner = std::make_shared<std::shared_ptr<const SheetDerivation>>(active_);
  entry->derived = std::shared_ptr<const SheetDerivation>(owner, owner->get());
  entry->name = active_->contents.name;
  entry->cells = {};
  // The worker reads the derivation through the view, so nothing writes it in place meanwhile.
  if (!active_->recalc && active_->contents.raw_inputs.size() >= build_ahead_from_) {
    build_.start(entry->derived, active_generation_);
  }
}

void WorkbookProjection::adopt_built_recalc(bool wait) {
  auto built = build_.take(active_generation_, wait);
  if (built && active_ && !active_->recalc) active_->recalc = std::move(built);
}

void WorkbookProjection::list_inactive_sheets(const std::string& active_identity) {
  for (ProjectedSheet& sheet : projected_sheets_) {
    if (!sheet.derived || (!active_identity.empty() && sheet.identity == active_identity)) {
      continue;
    }
    sheet = project_sheet(sheet.identity, *sheet.derived);
  }
}

bool WorkbookProjection::reads_active(std::size_t position) const {
  const ProjectedSheet& sheet = projected_sheets_[position];
  return sheet.derived.get() == active_.get() && !active_view_shared();
}

bool WorkbookProjection::active_view_shared() const {
  for (const ProjectedSheet& sheet : projected_sheets_) {
    if (!sheet.derived) continue;
    if (sheet.derived.use_count() > 1) return true;
    // The last other reader let go, maybe on another thread: its reads happened before.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return false;
}

std::optional<RefreshedSheet> WorkbookProjection::refresh(const Document& doc) {
  adopt_built_recalc(false);
  Heads heads = doc.heads();
  const std::size_t count = doc_sheet_count(doc);
  const std::size_t k = count == 0 ? 0 : std::min(active_sheet_, count - 1);
  active_sheet_ = k;
  if (derived_sheet_ && derived_sheet_index_ == k && derived_sheet_->heads == heads) {
    return std::nullopt;
  }
  if (only_edited_sheet_changed(heads)) {
    auto patched = patch_own_edit(doc, heads, k);
    if (patched) {
      edit_hint_.reset();
      return patched;
    }
  }

  if (auto patched = patch_merged_change(doc, heads, k)) {
    edit_hint_.reset();
    return patched;
  }

  // The sheet that was active is listed again before anything may write its derivation, and
  // stays current with the workbook when the clock moves; the new active one is derived below.
  const bool others_read_active = active_view_shared();
  if (derived_sheet_index_ != k) list_inactive_sheets({});
  if (active_ && derived_sheet_ && derived_sheet_->heads == heads && derived_sheet_index_ != k &&
      workbook_heads_ && *workbook_heads_ == heads && active_currency_ == projection_currency_) {
    const std::string identity = projected_sheet_id_at(derived_sheet_index_);
    if (!identity.empty() && !others_read_active) {
      keep_clock_sheet(identity, std::move(active_));
    } else if (!identity.empty() && active_->reads_clock()) {
      // A search still reads it as it is, so its clock readers go on in a derivation of their own.
      keep_clock_sheet(identity, std::make_shared<SheetDerivation>(derive_sheet(
                                     doc, derived_sheet_index_, projection_currency_)));
    }
    active_.reset();
  }
  clock_sheets_.erase(projected_sheet_id_at(k));

  // The workbook level derives the active sheet too; it is not derived a second time.
  std::optional<SheetDerivation> active;
  bool reprojected = false;
  if (!workbook_heads_ || *workbook_heads_ != heads) {
    if (only_edited_sheet_changed(heads)) reprojected = reproject_edited_sheet(doc, active, k);
    if (!reprojected) {
      active.reset();
      reproject_workbook(doc, active, k);
    }
    reprojected = true;
    workbook_heads_ = heads;
  }
  edit_hint_.reset();

  const Currency now = currency();
  if (!active) active = derive_sheet(doc, k, now);
  charts_ = doc_read_charts(doc, k);
  comments_ = doc_read_comments(doc, k);

  derived_sheet_ = DerivedSheet{std::move(heads)};
  derived_sheet_index_ = k;
  set_active(std::make_shared<SheetDerivation>(std::move(*active)), projected_sheet_id_at(k));
  active_currency_ = now;
  return RefreshedSheet{active_cells_, reprojected, std::nullopt, std::nullopt};
}

}  // namespace quillo
