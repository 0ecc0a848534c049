#include "app/workbook_search.h"

#include <fmt/format.h>

#include <mutex>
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
  if (cell.shown.empty() || cell.shown == cell.raw) return cell.raw;
  return fmt::format("{} · {}", cell.shown, cell.raw);
}

struct CellEntry {
  std::string key;
  std::string text;
  search::SearchResult result;
};

CellEntry cell_entry(const std::string& identity, const std::string& sheet_name,
                     const ProjectedCell& cell) {
  const std::string name = fmt::format("{}{}", column_letters(cell.col), cell.row + 1);
  std::string qualified = fmt::format("{}!{}", sheet_name, name);
  std::string text = name;
  for (const std::string* part :
       std::initializer_list<const std::string*>{&qualified, &cell.raw, &cell.shown}) {
    text.push_back('\0');
    text += *part;
  }
  search::SearchResult result{"Sheet cells",
                              std::move(qualified),
                              open_result_address(cell_open_address(identity, cell.col, cell.row)),
                              cell_subtitle(cell),
                              std::nullopt,
                              0.0};
  return {cell_resource_id(identity, cell.col, cell.row), std::move(text), std::move(result)};
}

}  // namespace

std::optional<zarn::actions::Resource> WorkbookSearch::resolve(
    const zarn::actions::ActionAddress& address) const {
  std::optional<IndexedCell> found;
  {
    std::shared_lock lock(cell_addresses_->mutex);
    const auto it = cell_addresses_->cells.find(address.resource);
    if (it == cell_addresses_->cells.end()) return std::nullopt;
    found = it->second;
  }
  const auto& [identity, cell] = *found;
  const auto [resource, action] = cell_open_address(identity, cell.col, cell.row);
  if (resource != address.resource || action != address.action) return std::nullopt;
  return cell_resource(identity, cell.col, cell.row);
}

WorkbookSearchProvider build_search_catalog(const std::vector<ProjectedSheet>& sheets) {
  auto name = std::make_shared<const std::string>("Quillo");
  WorkbookSearchProvider provider{name, std::make_shared<search::SearchCatalog>(*name),
                                  std::make_shared<SearchKeySet>(),
                                  std::make_shared<SearchCellAddresses>()};
  update_search_catalog(provider, sheets);
  return provider;
}

void update_search_catalog(WorkbookSearchProvider& provider,
                           const std::vector<ProjectedSheet>& sheets) {
  search::SearchCatalog& catalog = *provider.catalog;
  std::size_t cells = 0;
  for (const ProjectedSheet& sheet : sheets) cells += sheet.cells.size();
  std::unordered_set<std::string> keys;
  keys.reserve(cells + sheets.size());
  std::unordered_map<std::string, IndexedCell> addresses;
  addresses.reserve(cells);

  for (const ProjectedSheet& sheet : sheets) {
    std::string sheet_key = sheet_resource_id(sheet.identity);
    catalog.upsert(sheet_key, sheet.name,
                   search::SearchResult{"Sheets", sheet.name,
                                        open_result_address(sheet_open_address(sheet.identity)),
                                        std::nullopt, std::nullopt, 0.0});
    keys.insert(std::move(sheet_key));

    for (const ProjectedCell& cell : sheet.cells) {
      // A cell without input is not a search result.
      if (cell.raw.empty()) continue;
      CellEntry entry = cell_entry(sheet.identity, sheet.name, cell);
      catalog.upsert(entry.key, entry.text, std::move(entry.result));
      std::string& key = entry.key;
      keys.insert(key);
      addresses.insert_or_assign(std::move(key), IndexedCell{sheet.identity, cell});
    }
  }

  // One lock at a time, and none while the catalogue is upserted.
  {
    std::unique_lock lock(provider.indexed_keys->mutex);
    for (const std::string& old : provider.indexed_keys->keys) {
      if (!keys.contains(old)) catalog.remove(old);
    }
    provider.indexed_keys->keys = std::move(keys);
  }
  {
    std::unique_lock lock(provider.cell_addresses->mutex);
    provider.cell_addresses->cells = std::move(addresses);
  }
}

void update_search_cells(WorkbookSearchProvider& provider, const ProjectedSheetChanges& changes) {
  search::SearchCatalog& catalog = *provider.catalog;
  std::vector<std::string> removed;
  removed.reserve(changes.removals.size());
  for (const CellCoord cell : changes.removals) {
    removed.push_back(cell_resource_id(changes.identity, cell.col, cell.row));
    catalog.remove(removed.back());
  }
  std::vector<std::string> added;
  added.reserve(changes.upserts.size());
  for (const ProjectedCell& cell : changes.upserts) {
    // A cell without input is not a search result.
    if (cell.raw.empty()) continue;
    CellEntry entry = cell_entry(changes.identity, changes.name, cell);
    catalog.upsert(entry.key, entry.text, std::move(entry.result));
    added.push_back(std::move(entry.key));
  }

  // One lock at a time, and none while the catalogue is upserted.
  {
    std::unique_lock lock(provider.indexed_keys->mutex);
    for (const std::string& key : removed) provider.indexed_keys->keys.erase(key);
    provider.indexed_keys->keys.insert(added.begin(), added.end());
  }
  {
    std::unique_lock lock(provider.cell_addresses->mutex);
    auto& cells = provider.cell_addresses->cells;
    for (const std::string& key : removed) cells.erase(key);
    std::size_t next = 0;
    for (const ProjectedCell& cell : changes.upserts) {
      if (cell.raw.empty()) continue;
      cells.insert_or_assign(std::move(added[next++]), IndexedCell{changes.identity, cell});
    }
  }
}

}  // namespace quillo
