#pragma once
// Charts of a sheet: "charts" maps a chart id to {"title", "kind", "c0", "r0", "c1", "r1"}.
// After a merge a sheet may hold several concurrent "charts" maps; all of them count.

#include <cstddef>
#include <string_view>
#include <vector>

#include "doc/annotations.h"
#include "runtime/crdt/document.h"

namespace quillo {

// Valid charts of every concurrent map (the first map wins an id), sorted by id.
std::vector<ChartRecord> doc_read_charts(const zarn::crdt::Document& doc, std::size_t index);
void doc_write_chart(zarn::crdt::Document& doc, std::size_t index, const ChartRecord& chart);
void doc_delete_chart(zarn::crdt::Document& doc, std::size_t index, std::string_view chart_id);

}  // namespace quillo
