#pragma once
// The body of the thread "quillo-persistence-load": reads the workbook file and rebuilds the
// document from it, off the UI thread.

#include <cstddef>

#include "persist/persistence_jobs.h"
#include "persist/workbook_file_limit.h"

namespace quillo {

// Files over kMaxWorkbookFileBytes are refused before anything is read.
// Sends exactly one Loaded result: the document and its heads, NoWorkbookFile when the file does
// not exist, or a failure ("could not read saved workbook: {}", "could not decode saved
// workbook: {}") after the file has been moved aside.
void run_workbook_load_job(WorkbookLoadJob job);

}  // namespace quillo
