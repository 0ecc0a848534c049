#pragma once
// The body of the thread "quillo-persistence-save": writes the running document's history, as
// the snapshot the job carries shares it, through an exclusive temporary file beside the
// workbook file (the one a link leads to, when the path is a link), then renames it into place.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "persist/persistence_jobs.h"

namespace quillo {

// ".workbook.automerge-{pid}-{generation}.tmp" in `dir`.
std::filesystem::path workbook_temp_path(const std::filesystem::path& dir, std::uint32_t pid,
                                         std::uint64_t generation);

// Removes the temporary files of saves that were killed: ours (nothing of this process is
// saving yet when this runs at start) and those of processes that no longer exist. Answers
// how many were removed.
std::size_t remove_stale_workbook_temporaries(const std::filesystem::path& dir);

// Holds the lock beside the workbook while it merges, writes and publishes: a file that is not
// the one the job last saw (another process wrote it) is merged into the job's document first
// and handed back in the result, with the heads and identity of the file written.
// Sends exactly one Saved result carrying the job's heads. Failures are the system error's text
// alone, "workbook path has no parent directory", or, for a document larger than the job's
// limit, a text naming its size; the previous workbook file stays intact and the temporary file
// is removed (a document over the limit never creates one).
void run_workbook_save_job(WorkbookSaveJob job);

}  // namespace quillo
