// Bringing the shell's projection of the workbook up to date after the document may have
// changed. Called on every frame, so the unchanged case costs one heads comparison.

#include <algorithm>
#include <optional>
#include <utility>

#include "app/app.h"
#include "app/sheet_derivation.h"
#include "doc/doc_charts.h"
#include "doc/doc_comments.h"
#include "doc/doc_settings.h"
#include "doc/doc_sheets.h"

namespace quillo {
namespace {

using Heads = std::vector<zarn::crdt::ChangeHash>;

// Only the sheet of the shell's own cell edit changed since the projection was read: names,
// colours, settings and the other sheets are as they were.
bool only_edited_sheet_changed(const QuilloApp& app, const Heads& heads) {
  return app.edit_hint && app.workbook_heads && app.edit_hint->before == *app.workbook_heads &&
         app.edit_hint->after == heads && app.projection_currency == app.active_style_byte();
}

// Re-projects the edited sheet alone; false when the projection does not line up with the
// document, so the caller reads the whole workbook instead.
bool reproject_edited_sheet(QuilloApp& app, const zarn::crdt::Document& doc,
                            std::optional<SheetDerivation>& derived_active, std::size_t active) {
  const std::size_t sheet = app.edit_hint->sheet;
  if (doc_sheet_count(doc) != app.sheet_names.size() || sheet >= app.sheet_names.size()) {
    return false;
  }
  const auto identity = doc_sheet_identity(doc, sheet);
  if (!identity) return true;  // sheets without an identity are not projected
  std::size_t position = 0;
  for (std::size_t i = 0; i < sheet; ++i) {
    if (doc_sheet_identity(doc, i)) ++position;
  }
  if (position >= app.projected_sheets.size() ||
      app.projected_sheets[position].identity != *identity) {
    return false;
  }
  if (sheet == active && derived_active) {
    app.projected_sheets[position] = project_sheet(*identity, *derived_active);
    return true;
  }
  SheetDerivation derived = derive_sheet(doc, sheet, app.projection_currency);
  app.projected_sheets[position] = project_sheet(*identity, derived);
  if (sheet == active) derived_active = std::move(derived);
  return true;
}

// The active sheet after the shell's own cell edit, from what it was derived from before.
std::optional<SheetDerivation> patched_active_sheet(QuilloApp& app, const Heads& heads,
                                                    std::size_t active) {
  const auto& hint = app.edit_hint;
  if (!hint || hint->sheet != active || hint->after != heads) return std::nullopt;
  if (!app.derived_sheet || app.derived_sheet_index != active ||
      app.derived_sheet->heads != hint->before) {
    return std::nullopt;
  }
  if (!app.active_contents || app.active_contents_currency != app.active_style_byte()) {
    return std::nullopt;
  }
  SheetContents contents = std::move(*app.active_contents);
  app.active_contents.reset();
  return apply_cell_writes(std::move(contents), app.derived_sheet->formats, hint->writes,
                           app.active_contents_currency);
}

// Names, colours, settings and every sheet's projection.
void reproject_workbook(QuilloApp& app, const zarn::crdt::Document& doc,
                        std::optional<SheetDerivation>& derived_active, std::size_t active) {
  app.sheet_names = doc_sheet_names(doc);
  app.tab_colors = doc_sheet_colors(doc);
  app.settings = doc_read_settings(doc);
  const Currency currency = app.active_style_byte();
  app.projection_currency = currency;

  std::vector<ProjectedSheet> sheets;
  sheets.reserve(app.sheet_names.size());
  for (std::size_t i = 0; i < app.sheet_names.size(); ++i) {
    auto identity = doc_sheet_identity(doc, i);
    if (!identity) continue;
    SheetDerivation derived = derive_sheet(doc, i, currency);
    sheets.push_back(project_sheet(std::move(*identity), derived));
    if (i == active) derived_active = std::move(derived);
  }
  app.projected_sheets = std::move(sheets);
}

}  // namespace

void QuilloApp::refresh_after_change(Document& doc) {
  Heads heads = doc.heads();
  const std::size_t count = doc_sheet_count(doc);
  const std::size_t k = count == 0 ? 0 : std::min(active_sheet, count - 1);
  if (derived_sheet && derived_sheet_index == k && derived_sheet->heads == heads) {
    active_sheet = k;
    return;
  }
  active_sheet = k;

  // The workbook level derives the active sheet too; it is not derived a second time.
  std::optional<SheetDerivation> active;
  if (!workbook_heads || *workbook_heads != heads) {
    bool reprojected = false;
    if (only_edited_sheet_changed(*this, heads)) {
      active = patched_active_sheet(*this, heads, k);
      reprojected = reproject_edited_sheet(*this, doc, active, k);
    }
    if (!reprojected) {
      active.reset();
      reproject_workbook(*this, doc, active, k);
    }
    update_search_catalog(search, projected_sheets);
    workbook_heads = heads;
  }
  edit_hint.reset();

  const Currency currency = active_style_byte();
  if (!active) active = derive_sheet(doc, k, currency);
  charts = doc_read_charts(doc, k);
  comments = doc_read_comments(doc, k);

  CellMap<CellValue> values = value_map(active->values);
  derived_sheet = DerivedSheet{std::move(heads), active->formats, values};
  derived_sheet_index = k;
  grid.set_sheet_data(active->contents.raw_inputs, std::move(active->formats), std::move(values));
  active_contents = std::move(active->contents);
  active_contents_currency = currency;
  redraw_requested = true;
}

NumberFormat QuilloApp::active_cell_format() const {
  if (!derived_sheet) return {};
  const auto found = derived_sheet->formats.find(grid.selection().active());
  return found == derived_sheet->formats.end() ? NumberFormat{} : found->second;
}

}  // namespace quillo
