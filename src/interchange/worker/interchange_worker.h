#pragma once
// The body of the interchange worker and the publishing of a finished export. An export never
// writes its destination: it fills an exclusive temporary file beside it, synced, which only
// finish_export renames into place, so a failed or cancelled export leaves the destination
// as it was.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/sheet_contents.h"
#include "interchange/worker/interchange_job.h"

namespace quillo {

inline constexpr std::uint64_t kMaxImportFileBytes = 64ull << 20;
inline constexpr int kExportTemporaryAttempts = 4;

// Runs the job and sends its one result. A result whose receiver is gone is dropped, and the
// temporary file of such an export removed.
void run_interchange_job(InterchangeJob job);

// The two directions of the job, without the channel.
InterchangeOutcome run_export_job(const std::filesystem::path& destination,
                                  const std::vector<SheetContents>& sheets,
                                  InterchangeFormat format, std::uint64_t generation);
InterchangeOutcome run_import_job(const std::filesystem::path& source, InterchangeFormat format);

// The directory an export is written in: the destination's parent, "." for a bare file name,
// nothing for a path without a file part ("/", "").
std::optional<std::filesystem::path> export_parent_directory(
    const std::filesystem::path& destination);

// ".{base}.zarn-export-{generation}-{uuid}.tmp"; base is the destination's file name when it
// is valid UTF-8 (and not empty), else "workbook".
std::string export_temporary_name(const std::filesystem::path& destination,
                                  std::uint64_t generation, std::string_view uuid);

// Creates an empty temporary file exclusively in `directory`, drawing a fresh identity from
// `new_uuid` for each of at most kExportTemporaryAttempts names.
std::expected<std::filesystem::path, std::string> reserve_export_temporary(
    const std::filesystem::path& directory, const std::filesystem::path& destination,
    std::uint64_t generation, const std::function<std::string()>& new_uuid);

// Renames the temporary file onto the destination and syncs the directory. Any failure removes
// the temporary file; after a failed directory sync the destination has been replaced already.
std::expected<void, std::string> finish_export(const std::filesystem::path& temporary,
                                               const std::filesystem::path& destination);

// Removes a file, ignoring the outcome.
void remove_temporary_file(const std::filesystem::path& path);

// Drops a result: an export's temporary file is removed.
void discard_interchange_outcome(const InterchangeOutcome& outcome);

}  // namespace quillo
