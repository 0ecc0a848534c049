#pragma once
// The steps of the per-frame poll that live beside the methods they serve.

#include "app/app.h"
#include "runtime/crdt/document.h"

namespace quillo {

// The first frame: starts the workbook load worker, or makes the workbook ready at once (in
// screenshot runs, or when the worker cannot be started).
void start_workbook_load(QuilloApp& app, zarn::crdt::Document& doc);

// Starts the import or export that the operation lifecycle queued, if any.
void start_queued_interchange(QuilloApp& app, zarn::crdt::Document& doc);

// The chooser's answer, the worker's result, and the commit of a confirmed staged result.
void poll_interchange_results(QuilloApp& app, zarn::crdt::Document& doc);

}  // namespace quillo
