/*
 * Reads, writes and deletes a sheet's charts, each an entry of a "charts" map keyed by chart id,
 * with the kind stored as text and the corners as integers. Reading merges every concurrent
 * "charts" map a sheet holds; writing goes to the one map doc_sheet_submap_or_create gives, and
 * deleting removes the id from every map.
 */
#include "doc/doc_charts.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "doc/doc_containers.h"
#include "doc/doc_values.h"

namespace quillo {

using zarn::crdt::Document;
using zarn::crdt::ObjId;

namespace {

std::optional<ChartKind> chart_kind_from_text(std::string_view text) {
  if (text == "column") return ChartKind::Column;
  if (text == "line") return ChartKind::Line;
  return std::nullopt;
}

std::string_view chart_kind_text(ChartKind kind) {
  // Any kind other than Line is written as "column".
  return kind == ChartKind::Line ? "line" : "column";
}

std::optional<ChartRecord> read_chart(const Document& doc, const ObjId& entry, std::string id) {
  auto title = text_value(doc.get(entry, "title"));
  const auto kind_text = text_value(doc.get(entry, "kind"));
  const auto kind = kind_text ? chart_kind_from_text(*kind_text) : std::nullopt;
  const auto c0 = u32_value(doc.get(entry, "c0"));
  const auto r0 = u32_value(doc.get(entry, "r0"));
  const auto c1 = u32_value(doc.get(entry, "c1"));
  const auto r1 = u32_value(doc.get(entry, "r1"));
  // An entry missing any field, or with unknown kind text, is dropped whole rather than filled
  // with defaults.
  if (!title || !kind || !c0 || !r0 || !c1 || !r1) return std::nullopt;
  return ChartRecord{std::move(id), std::move(*title), *kind, *c0, *r0, *c1, *r1};
}

}  // namespace

std::vector<ChartRecord> doc_read_charts(const Document& doc, std::size_t index) {
  std::vector<ChartRecord> charts;
  std::unordered_set<std::string> taken;
  for (const ObjId& map : doc_sheet_submap(doc, index, "charts")) {
    for (auto& id : doc.keys(map)) {
      // An id is taken only once a valid record is read: an invalid entry in the first map lets a
      // later map's valid one through.
      if (taken.contains(id)) continue;
      const auto entry = doc_lookup_map(doc, map, id);
      if (!entry) continue;
      if (auto chart = read_chart(doc, *entry, id)) {
        taken.insert(id);
        charts.push_back(std::move(*chart));
      }
    }
  }
  // Ids are unique after `taken`, so the sort only orders them.
  std::stable_sort(charts.begin(), charts.end(),
                   [](const ChartRecord& a, const ChartRecord& b) { return a.id < b.id; });
  return charts;
}

void doc_write_chart(Document& doc, std::size_t index, const ChartRecord& chart) {
  const auto charts = doc_sheet_submap_or_create(doc, index, "charts");
  if (!charts) return;
  // Fields are put one by one into the entry, made if new, so an existing chart's fields are
  // overwritten in place.
  const ObjId entry = doc_map_entry_or_create(doc, *charts, chart.id);
  (void)doc.put(entry, "title", chart.title);
  (void)doc.put(entry, "kind", std::string(chart_kind_text(chart.kind)));
  (void)doc.put(entry, "c0", std::int64_t{chart.c0});
  (void)doc.put(entry, "r0", std::int64_t{chart.r0});
  (void)doc.put(entry, "c1", std::int64_t{chart.c1});
  (void)doc.put(entry, "r1", std::int64_t{chart.r1});
}

void doc_delete_chart(Document& doc, std::size_t index, std::string_view chart_id) {
  // Removing the id from every concurrent map keeps another map's copy from bringing the chart
  // back.
  for (const ObjId& map : doc_sheet_submap(doc, index, "charts")) {
    (void)doc.delete_key(map, chart_id);
  }
}

}  // namespace quillo
