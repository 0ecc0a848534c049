#pragma once
// The body of the thread "quillo-persistence-load": reads the workbook file and rebuilds the
// document from it, off the UI thread.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "persist/persistence_jobs.h"
#include "persist/workbook_file_limit.h"

namespace quillo {

// Files over kMaxWorkbookFileBytes are refused before anything is read.
// Sends exactly one Loaded result: the document and its heads, NoWorkbookFile when the file does
// not exist, or a failure ("could not read saved workbook: {}", "could not decode saved
// workbook: {}") after the file has been moved aside.
void run_workbook_load_job(WorkbookLoadJob job);

struct ReadError {
  int err = 0;
  std::string text;  // the system error's text
};
struct WorkbookFileBytes {
  std::vector<std::uint8_t> bytes;
  WorkbookFileIdentity identity;  // of the file these bytes came from
};
// The whole file through one descriptor, bounded by kMaxWorkbookFileBytes.
std::expected<WorkbookFileBytes, ReadError> read_workbook_file(const std::filesystem::path& path);

// Builds the document from the file's bytes; a body larger than the file limit is refused
// before it is decompressed.
using WorkbookDecoder = std::function<std::expected<zarn::crdt::Document, zarn::crdt::Error>(
    std::span<const std::uint8_t>)>;
std::expected<zarn::crdt::Document, zarn::crdt::Error> decode_workbook(
    std::span<const std::uint8_t> bytes);
// The same with another decoder (tests stand in for a failing one). An exception it throws is
// a decode failure: the file is set aside.
void run_workbook_load_job(WorkbookLoadJob job, const WorkbookDecoder& decode);

}  // namespace quillo
