#include "persist/workbook_save.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <string_view>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "model/number_text.h"
#include "persist/workbook_file_merge.h"
#include "persist/workbook_link.h"
#include "persist/workbook_load.h"
#include "runtime/base/worker_body.h"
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

struct Written {
  WorkbookFileIdentity file;
  Heads heads;  // of the document written
  std::optional<zarn::crdt::Document> merged_from_file;
};

struct SaveError {
  std::string text;
  SaveFailure kind = SaveFailure::Failed;
};

std::unexpected<SaveError> failed(std::string text, SaveFailure kind = SaveFailure::Failed) {
  return std::unexpected(SaveError{std::move(text), kind});
}

// `file` is the job's path behind any links: everything happens beside it.
std::expected<Written, SaveError> save_workbook(WorkbookSaveJob& job,
                                                const std::filesystem::path& file) {
  if (file.empty() || !file.has_filename()) {
    return failed("workbook path has no parent directory");
  }
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";

  // Each folder made here is synced into its parent, or a crash could lose the new file's path.
  if (auto made = zarn::durable::create_directories_synced(dir); !made) {
    return failed(made.error().code.message());
  }

  // Held until the new file is in place: another process's save waits, and one that finds this
  // file afterwards merges it.
  auto lock = WorkbookFileLock::acquire(file, job.lock_wait);
  if (!lock) {
    if (const auto* text = std::get_if<std::string>(&lock.error())) return failed(*text);
    return failed("another Quillo holds the workbook's save lock", SaveFailure::LockBusy);
  }
  auto merged = merge_changed_workbook_file(file, job.file_seen, job.snapshot, job.generation);
  if (!merged) return failed(std::move(merged.error()));

  const auto temp = workbook_temp_path(dir, static_cast<std::uint32_t>(::getpid()), job.generation);
  // A leftover of an earlier run with the same process id and generation.
  ::unlink(temp.c_str());

  // Refused by the loader's own rule (the file and its decompressed body), before the temporary
  // exists, so the previous file is never touched and nothing is saved that cannot be loaded.
  // The running document's history as the job took it, or that merged into another
  // process's file.
  const auto bytes =
      *merged ? (*merged)->document.save(job.max_bytes) : job.snapshot.save(job.max_bytes);
  if (!bytes) {
    return failed(too_large_text(bytes.error().bytes, job.max_bytes), SaveFailure::TooLarge);
  }
  // Creates the file exclusively, writes, syncs and closes it; removes it on failure.
  if (auto written = zarn::durable::write_new_file_synced(temp, std::as_bytes(std::span(*bytes)));
      !written) {
    return failed(written.error().code.message());
  }
  // Renames over the workbook file and syncs the directory. After a failed sync the rename has
  // happened and the removal below finds nothing.
  if (auto published = zarn::durable::publish_rename(temp, file); !published) {
    ::unlink(temp.c_str());
    return failed(published.error().code.message());
  }
  Written written{workbook_file_identity(file).value_or(WorkbookFileIdentity{}), {}, std::nullopt};
  if (*merged) {
    written.heads = (*merged)->document.heads();
    written.merged_from_file = std::move((*merged)->document);
  } else {
    written.heads = job.snapshot.heads();
  }
  return written;
}

}  // namespace

std::filesystem::path workbook_temp_path(const std::filesystem::path& dir, std::uint32_t pid,
                                         std::uint64_t generation) {
  return dir / fmt::format(".workbook.automerge-{}-{}.tmp", pid, generation);
}

namespace {

// The process id of a name ".workbook.automerge-{pid}-{generation}.tmp", else nothing.
std::optional<pid_t> workbook_temp_owner(std::string_view name) {
  constexpr std::string_view kPrefix = ".workbook.automerge-";
  constexpr std::string_view kSuffix = ".tmp";
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto all_digits = [](std::string_view digits) {
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!all_digits(name.substr(0, dash)) || !all_digits(name.substr(dash + 1))) return std::nullopt;
  const auto pid = parse_unsigned(name.substr(0, dash));
  if (!pid || *pid == 0 || *pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
    return std::nullopt;
  }
  return static_cast<pid_t>(*pid);
}

bool process_is_alive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

std::size_t remove_stale_workbook_temporaries(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return 0;
  std::size_t removed = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto owner = workbook_temp_owner(it->path().filename().native());
    if (!owner) continue;
    // Our own names are free at start; another live process may be writing its file now.
    if (*owner != ::getpid() && process_is_alive(*owner)) continue;
    if (!it->is_regular_file(ec) || ec) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

void run_workbook_save_job(WorkbookSaveJob job) {
  std::optional<std::filesystem::path> file;
  auto written = zarn::base::result_or_exception(
      [&]() -> std::expected<Written, SaveError> {
        // Looked up for each save: the link may have been pointed elsewhere since the last one.
        auto behind = workbook_file_behind_links(job.path);
        if (!behind) return failed(std::move(behind.error()));
        file = std::move(*behind);
        return save_workbook(job, *file);
      },
      [&](std::string text) -> std::expected<Written, SaveError> {
        // The temporary file may be half written.
        if (const auto dir = file.value_or(job.path).parent_path(); !dir.empty()) {
          ::unlink(workbook_temp_path(dir, static_cast<std::uint32_t>(::getpid()), job.generation)
                       .c_str());
        }
        return failed(std::move(text));
      });
  PersistenceResult::Saved saved{std::move(job.heads), {}, job.generation};
  if (written) {
    saved.file_written = written->file;
    saved.file_heads = std::move(written->heads);
    saved.merged_from_file = std::move(written->merged_from_file);
  } else {
    saved.result = std::unexpected(std::move(written.error().text));
    saved.failure = written.error().kind;
  }
  (void)std::move(job.sender).send(PersistenceResult{std::move(saved)});
}

}  // namespace quillo
