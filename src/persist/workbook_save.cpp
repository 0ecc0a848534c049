#include "persist/workbook_save.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "runtime/durable/durable.h"

namespace quillo {

namespace {

constexpr std::uint64_t kMib = std::uint64_t{1} << 20;

std::string too_large_text(std::uint64_t bytes, std::uint64_t limit) {
  // Rounded up, so a workbook just over the limit never reads as being at it.
  const std::uint64_t mib = bytes / kMib + (bytes % kMib != 0 ? 1 : 0);
  const std::string most =
      limit % kMib == 0 ? fmt::format("{} MiB", limit / kMib) : fmt::format("{} bytes", limit);
  return fmt::format(
      "the workbook is too large ({} bytes, about {} MiB; a workbook file holds at most {})", bytes,
      mib, most);
}

std::expected<void, std::string> save_workbook(WorkbookSaveJob& job) {
  if (job.path.empty() || !job.path.has_filename()) {
    return std::unexpected(std::string("workbook path has no parent directory"));
  }
  std::filesystem::path dir = job.path.parent_path();
  if (dir.empty()) dir = ".";

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected(ec.message());

  const auto temp = workbook_temp_path(dir, static_cast<std::uint32_t>(::getpid()), job.generation);
  // A leftover of an earlier run with the same process id and generation.
  ::unlink(temp.c_str());

  const std::vector<std::uint8_t> bytes = job.document.save();
  // Checked before the temporary exists, so the previous file is never touched.
  if (bytes.size() > job.max_bytes)
    return std::unexpected(too_large_text(bytes.size(), job.max_bytes));
  // Creates the file exclusively, writes, syncs and closes it; removes it on failure.
  if (auto written = zarn::durable::write_new_file_synced(temp, std::as_bytes(std::span(bytes)));
      !written) {
    return std::unexpected(written.error().code.message());
  }
  // Renames over the workbook file and syncs the directory. After a failed sync the rename has
  // happened and the removal below finds nothing.
  if (auto published = zarn::durable::publish_rename(temp, job.path); !published) {
    ::unlink(temp.c_str());
    return std::unexpected(published.error().code.message());
  }
  return {};
}

}  // namespace

std::filesystem::path workbook_temp_path(const std::filesystem::path& dir, std::uint32_t pid,
                                         std::uint64_t generation) {
  return dir / fmt::format(".workbook.automerge-{}-{}.tmp", pid, generation);
}

void run_workbook_save_job(WorkbookSaveJob job) {
  auto result = save_workbook(job);
  (void)std::move(job.sender)
      .send(PersistenceResult{
          PersistenceResult::Saved{std::move(job.heads), std::move(result), job.generation}});
}

}  // namespace quillo
