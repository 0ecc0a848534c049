#include "app/workbook_search.h"

#include <fmt/format.h>

#include <charconv>
#include <iterator>
#include <utility>

#include "app/action_resources.h"
#include "model/cell_address.h"

namespace quillo {

namespace {

namespace search = zarn::ui::search::provider;

std::string open_result_address(std::pair<std::string, std::string> open) {
  const zarn::actions::ActionAddress address{std::move(open.first), std::move(open.second)};
  return fmt::format("{}{}", search::SearchResult::kActionAddressPrefix, address.encode());
}

std::optional<std::string> cell_subtitle(const ProjectedCell& cell) {
  if (cell.shown().empty() || cell.shown() == cell.raw()) return std::string(cell.raw());
  return fmt::format("{} · {}", cell.shown(), cell.raw());
}

// Fills the buffers with one cell's entry, reusing their storage from the cell before.
void cell_entry(const std::string& identity, const std::string& sheet_name,
                const ProjectedCell& cell, std::string& key, std::string& text,
                search::SearchResult& result) {
  key = cell_resource_id(identity, cell.col, cell.row);
  text.clear();
  fmt::format_to(std::back_inserter(text), "{}{}", column_letters(cell.col), cell.row + 1);
  const std::size_t name_end = text.size();
  result.category = "Sheet cells";
  result.title.clear();
  fmt::format_to(std::back_inserter(result.title), "{}!{}", sheet_name,
                 std::string_view(text).substr(0, name_end));
  for (const std::string_view part : {std::string_view(result.title), cell.raw(), cell.shown()}) {
    text.push_back('\0');
    text += part;
  }
  result.address = open_result_address(cell_open_address(identity, cell.col, cell.row));
  result.subtitle = cell_subtitle(cell);
  result.detail.reset();
  result.score = 0.0;
}

// Every entry of the workbook: each sheet, then its cells with input.
void workbook_entries(const std::vector<ProjectedSheet>& sheets, const search::EntrySink& sink) {
  std::string key;
  std::string text;
  search::SearchResult result;
  for (const ProjectedSheet& sheet : sheets) {
    sink(sheet_resource_id(sheet.identity), sheet.name,
         search::SearchResult{"Sheets", sheet.name,
                              open_result_address(sheet_open_address(sheet.identity)), std::nullopt,
                              std::nullopt, 0.0});
    for_each_projected_cell(sheet, [&](const ProjectedCell& cell) {
      // A cell without input is not a search result.
      if (cell.raw().empty()) return;
      cell_entry(sheet.identity, sheet.name, cell, key, text, result);
      sink(key, text, result);
    });
  }
}

struct CellKey {
  std::string_view identity;
  std::uint32_t col = 0;
  std::uint32_t row = 0;
};

// The sheet and position a cell's key names ("quillo.cell:" identity ":" col ":" row); the
// caller checks that they give the key back.
std::optional<CellKey> parse_cell_key(std::string_view key) {
  constexpr std::string_view kPrefix = "quillo.cell:";
  if (!key.starts_with(kPrefix)) return std::nullopt;
  const std::size_t row_colon = key.rfind(':');
  if (row_colon == std::string_view::npos || row_colon < kPrefix.size()) return std::nullopt;
  const std::size_t col_colon = key.rfind(':', row_colon - 1);
  if (col_colon == std::string_view::npos || col_colon < kPrefix.size()) return std::nullopt;
  const auto number = [](std::string_view digits) -> std::optional<std::uint32_t> {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  const auto col = number(key.substr(col_colon + 1, row_colon - col_colon - 1));
  const auto row = number(key.substr(row_colon + 1));
  if (!col || !row) return std::nullopt;
  return CellKey{key.substr(kPrefix.size(), col_colon - kPrefix.size()), *col, *row};
}

}  // namespace

std::optional<zarn::actions::Resource> WorkbookSearch::resolve(
    const zarn::actions::ActionAddress& address) const {
  const auto cell = parse_cell_key(address.resource);
  if (!cell) return std::nullopt;
  const auto [resource, action] = cell_open_address(cell->identity, cell->col, cell->row);
  if (resource != address.resource || action != address.action) return std::nullopt;
  // Only cells the last update indexed are in the catalogue under their key.
  if (!catalog_->contains(resource)) return std::nullopt;
  return cell_resource(cell->identity, cell->col, cell->row);
}

WorkbookSearchProvider build_search_catalog(const std::vector<ProjectedSheet>& sheets) {
  auto name = std::make_shared<const std::string>("Quillo");
  WorkbookSearchProvider provider{name, std::make_shared<search::SearchCatalog>(*name)};
  update_search_catalog(provider, sheets);
  return provider;
}

void update_search_catalog(WorkbookSearchProvider& provider,
                           const std::vector<ProjectedSheet>& sheets) {
  // The batch may run on the search host's thread, so it owns a copy of what it reads.
  auto snapshot = std::make_shared<const std::vector<ProjectedSheet>>(sheets);
  provider.catalog->replace_all(
      [snapshot](const search::EntrySink& sink) { workbook_entries(*snapshot, sink); });
}

void update_search_cells(WorkbookSearchProvider& provider,
                         std::vector<ProjectedSheetChanges> changes,
                         const std::vector<ProjectedSheet>& sheets) {
  std::size_t count = 0;
  for (const ProjectedSheetChanges& sheet : changes) {
    if (sheet.reindex) {
      update_search_catalog(provider, sheets);
      return;
    }
    count += sheet.removals.size() + sheet.upserts.size();
  }
  if (count == 0) return;
  // What may wait is bounded by the workbook's own size (and a little for the removals of a
  // workbook that shrinks); past it, one re-index from a copy of the sheets replaces it all.
  constexpr std::size_t kSlack = std::size_t{1} << 16;
  std::size_t cells = kSlack;
  for (const ProjectedSheet& sheet : sheets) cells += projected_cell_count(sheet);
  auto owned = std::make_shared<const std::vector<ProjectedSheetChanges>>(std::move(changes));
  const bool queued = provider.catalog->amend_later(
      [owned](const search::ChangeSink& sink) {
        std::string key;
        std::string text;
        search::SearchResult result;
        for (const ProjectedSheetChanges& sheet : *owned) {
          for (const CellCoord cell : sheet.removals) {
            sink(cell_resource_id(sheet.identity, cell.col, cell.row), {}, nullptr);
          }
          for (const ProjectedCell& cell : sheet.upserts) {
            // A cell without input is not a search result.
            if (cell.raw().empty()) continue;
            cell_entry(sheet.identity, sheet.name, cell, key, text, result);
            sink(key, text, &result);
          }
        }
      },
      count, cells);
  if (!queued) update_search_catalog(provider, sheets);
}

}  // namespace quillo
