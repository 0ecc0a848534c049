#pragma once
// The workbook's own conventions: "settings" of "wb" with "currency", "date_format" and
// "time_format" texts; a missing or unreadable value defers to the locale.

#include "model/conventions.h"
#include "runtime/crdt/document.h"

namespace quillo {

WorkbookConventions doc_read_settings(const zarn::crdt::Document& doc);
// Puts each given value and deletes each absent one.
void doc_write_settings(zarn::crdt::Document& doc, const WorkbookConventions& settings);

}  // namespace quillo
