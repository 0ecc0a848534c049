/*
 * Runs one import or export on the worker thread, and finishes or discards exports afterwards.
 * run_interchange_job picks the direction, runs it under an exception guard and sends a single
 * InterchangeResult. An export writes recalculated sheets into a freshly reserved hidden temporary
 * file beside the destination and fsyncs it. finish_export later renames that file over the
 * destination and syncs the directory. An import reads the file through one descriptor under a
 * size limit, then parses it by format; an export nobody finishes loses its temporary through
 * discard_interchange_outcome.
 */
#include "interchange/worker/interchange_worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "actions/identity.h"
#include "interchange/csv/csv.h"
#include "interchange/export/sheet_snapshot.h"
#include "interchange/ods/ods_export.h"
#include "interchange/ods/ods_import.h"
#include "interchange/xlsx/xlsx_export.h"
#include "interchange/xlsx/xlsx_import.h"
#include "model/path_display.h"
#include "runtime/text/utf8.h"
#include "runtime/base/worker_body.h"
#include "runtime/durable/durable.h"
#include "runtime/durable/unique_fd.h"

namespace quillo {

namespace utf8 = zarn::utf8;

namespace {

// The system category's message for an errno value, used as the text of every system-call failure
// here.
std::string errno_text(int error) {
  return std::system_category().message(error);
}

std::string no_parent_message() {
  return "export destination has no parent directory";
}

// Flushes a written file to the storage device through a fresh descriptor, since the writers
// open and close the file themselves.
std::expected<void, std::string> sync_file(const std::filesystem::path& path) {
  // Opened without O_TRUNC, so opening leaves the just-written contents as they are.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_text(errno));
  if (::fsync(fd) != 0) {
    // errno is saved first because the close below may overwrite it.
    const int error = errno;
    ::close(fd);
    return std::unexpected(errno_text(error));
  }
  // A failed close is reported as well, since close can return a deferred write error.
  if (::close(fd) != 0) return std::unexpected(errno_text(errno));
  return {};
}

std::expected<void, std::string> write_export(const std::filesystem::path& temporary,
                                              const std::vector<ExportSnapshot>& snapshots,
                                              InterchangeFormat format) {
  switch (format) {
    case InterchangeFormat::Csv:
      // CSV writes one sheet, and an empty list means interchange_job_sheets found no active
      // sheet.
      if (snapshots.empty()) {
        return std::unexpected(std::string("there is no active sheet to export"));
      }
      // Only the first snapshot is written.
      return export_csv(temporary, snapshots.front());
    case InterchangeFormat::Xlsx:
      return export_xlsx(temporary, snapshots);
    case InterchangeFormat::Ods:
      return write_ods(temporary, snapshots);
  }
  // Only for a value outside the enum.
  return std::unexpected(std::string("unknown export format"));
}

std::string too_large_message(const std::filesystem::path& source) {
  // Shifting by 20 turns bytes into whole MiB, rounding down.
  return fmt::format("{} is larger than the {} MiB import limit", path_file_name_display(source),
                     kMaxImportFileBytes >> 20);
}

// The chosen file, opened once and read only through that descriptor, so a path swapped after
// it was chosen cannot slip past the checks. O_NONBLOCK keeps the open of a FIFO or a device
// from waiting for a writer; fstat then refuses it. The limit is applied again while reading,
// since the file may grow after it was inspected.
std::expected<std::string, std::string> read_import_file(const std::filesystem::path& source) {
  const zarn::durable::UniqueFd fd(
      ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    return std::unexpected(
        fmt::format("cannot inspect {}: {}", path_file_name_display(source), errno_text(errno)));
  }
  struct ::stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    return std::unexpected(
        fmt::format("cannot inspect {}: {}", path_file_name_display(source), errno_text(errno)));
  }
  // Refuses directories, FIFOs, devices and sockets, which O_NONBLOCK let open without waiting.
  if (!S_ISREG(info.st_mode)) {
    return std::unexpected(std::string("the selected path is not a regular file"));
  }
  // A file already too large by its inspected size is refused before any byte is read.
  if (static_cast<std::uint64_t>(info.st_size) > kMaxImportFileBytes) {
    return std::unexpected(too_large_message(source));
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  // Restores blocking reads for the regular file; if F_GETFL fails, reading goes on with the flags
  // unchanged.
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);

  std::string bytes;
  // The buffer is reserved from the inspected size; growth beyond it is still caught in the loop.
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      // A read interrupted by a signal is retried.
      if (errno == EINTR) continue;
      return std::unexpected(errno_text(errno));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // Checked after each chunk, so at most one 64 KiB chunk beyond the limit is held before
    // failing.
    if (bytes.size() > kMaxImportFileBytes) return std::unexpected(too_large_message(source));
  }
  return bytes;
}

}  // namespace

std::optional<std::filesystem::path> export_parent_directory(
    const std::filesystem::path& destination) {
  // An empty path or one with only a root, such as "/", yields nothing. "/tmp/a.xlsx" gives
  // "/tmp", and a bare "a.xlsx" gives ".".
  if (destination.empty() || !destination.has_relative_path()) return std::nullopt;
  std::filesystem::path parent = destination.parent_path();
  if (parent.empty()) return std::filesystem::path(".");
  return parent;
}

std::string export_temporary_name(const std::filesystem::path& destination,
                                  std::uint64_t generation, std::string_view uuid) {
  std::string base = destination.filename().native();
  // An empty or non-UTF-8 filename becomes "workbook". For "report.ods", generation 7 and uuid "u"
  // the result is ".report.ods.zarn-export-7-u.tmp".
  if (base.empty() || !utf8::is_valid(base)) base = "workbook";
  return fmt::format(".{}.zarn-export-{}-{}.tmp", base, generation, uuid);
}

std::expected<std::filesystem::path, std::string> reserve_export_temporary(
    const std::filesystem::path& directory, const std::filesystem::path& destination,
    std::uint64_t generation, const std::function<std::string()>& new_uuid) {
  // Each attempt draws a fresh uuid. Only EEXIST moves on to the next attempt; any other open
  // error ends the search.
  for (int attempt = 0; attempt < kExportTemporaryAttempts; ++attempt) {
    std::filesystem::path candidate =
        directory / export_temporary_name(destination, generation, new_uuid());
    // O_CREAT | O_EXCL fails when the name exists, so a returned path is a file this call created;
    // 0666 is narrowed by the process umask.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(errno_text(errno));
    }
    // The file is closed while still empty, and the format writers open it again by path.
    if (::close(fd) != 0) {
      const int error = errno;
      remove_temporary_file(candidate);
      return std::unexpected(errno_text(error));
    }
    return candidate;
  }
  return std::unexpected(std::string("could not reserve an exclusive export temporary file"));
}

InterchangeOutcome run_export_job(const std::filesystem::path& destination,
                                  const std::vector<SheetContents>& sheets,
                                  InterchangeFormat format, std::uint64_t generation) {
  const auto parent = export_parent_directory(destination);
  if (!parent) return no_parent_message();
  std::error_code ec;
  // Missing directories on the way to the destination are created; ones already present are not an
  // error.
  std::filesystem::create_directories(*parent, ec);
  if (ec) return ec.message();
  auto temporary = reserve_export_temporary(*parent, destination, generation, new_identity);
  if (!temporary) return std::move(temporary.error());

  // A throwing writer must still remove the temporary file.
  auto written = zarn::base::result_or_exception(
      [&]() -> std::expected<void, std::string> {
        // Recalculation runs inside the guard too, so a throw there also leads to the temporary's
        // removal.
        const std::vector<ExportSnapshot> snapshots = recalculate_each_sheet(sheets);
        auto done = write_export(*temporary, snapshots, format);
        // The file is synced only after a successful write, so the first failure is the one
        // returned.
        if (done) done = sync_file(*temporary);
        return done;
      },
      [](std::string text) -> std::expected<void, std::string> {
        return std::unexpected(std::move(text));
      });
  if (!written) {
    remove_temporary_file(*temporary);
    return std::move(written.error());
  }
  // The destination is not touched yet; the temporary waits for finish_export or
  // discard_interchange_outcome.
  return ExportWritten{std::move(*temporary), destination};
}

InterchangeOutcome run_import_job(const std::filesystem::path& source, InterchangeFormat format) {
  auto bytes = read_import_file(source);
  if (!bytes) return std::move(bytes.error());

  std::expected<std::vector<ImportedGrid>, std::string> grids;
  switch (format) {
    case InterchangeFormat::Csv: {
      // CSV bytes must be valid UTF-8, or the error is the system text for EILSEQ; XLSX and ODS
      // bytes go to their parsers unchecked.
      if (!utf8::is_valid(*bytes)) return errno_text(EILSEQ);
      auto sheet = import_csv_text(*bytes, csv_import_sheet_name(source));
      if (!sheet) return std::move(sheet.error());
      grids.emplace();
      grids->push_back(std::move(*sheet));
      break;
    }
    case InterchangeFormat::Xlsx:
      grids = import_xlsx_bytes(*bytes);
      break;
    case InterchangeFormat::Ods:
      grids = import_ods_bytes(*bytes);
      break;
  }
  if (!grids) return std::move(grids.error());
  return ImportRead{std::move(*grids), source};
}

void run_interchange_job(InterchangeJob job) {
  // The outcome starts as an empty error text and is replaced by what the job returns, or by the
  // exception's text.
  InterchangeResult result{job.direction, job.format, job.generation, std::string()};
  result.outcome = zarn::base::result_or_exception(
      [&]() -> InterchangeOutcome {
        if (job.direction == InterchangeDirection::Export) {
          return run_export_job(job.path, job.sheets, job.format, job.generation);
        }
        return run_import_job(job.path, job.format);
      },
      [](std::string text) -> InterchangeOutcome { return text; });
  // send consumes the sender; when it fails, the result comes back inside the error, so its
  // outcome can still be cleaned up.
  auto sent = std::move(job.sender).send(std::move(result));
  // Nobody will publish or cancel this export any more.
  if (!sent) discard_interchange_outcome(sent.error().outcome);
}

std::expected<void, std::string> finish_export(const std::filesystem::path& temporary,
                                               const std::filesystem::path& destination) {
  // The parent is worked out again because it is the directory synced after the rename.
  const auto parent = export_parent_directory(destination);
  if (!parent) {
    remove_temporary_file(temporary);
    return std::unexpected(no_parent_message());
  }
  // rename replaces an existing destination in one step; it stays within one file system because
  // the temporary was reserved in the destination's parent.
  if (::rename(temporary.c_str(), destination.c_str()) != 0) {
    const int error = errno;
    // When the rename fails, the destination is unchanged and the temporary is removed.
    remove_temporary_file(temporary);
    return std::unexpected(errno_text(error));
  }
  if (auto synced = zarn::durable::sync_directory(*parent); !synced) {
    remove_temporary_file(temporary);
    return std::unexpected(synced.error().code.message());
  }
  return {};
}

void remove_temporary_file(const std::filesystem::path& path) {
  // Any error, including a missing file, is ignored.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

void discard_interchange_outcome(const InterchangeOutcome& outcome) {
  // Only an export leaves a file behind; error texts and imports need no cleanup.
  if (const auto* written = std::get_if<ExportWritten>(&outcome)) {
    remove_temporary_file(written->temporary);
  }
}

}  // namespace quillo
