#include "persist/workbook_save.h"

#include <unistd.h>

#include <cstddef>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "runtime/durable/durable.h"

namespace quillo {

namespace {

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
