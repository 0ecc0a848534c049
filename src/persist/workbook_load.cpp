#include "persist/workbook_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fmt/format.h>

#include "doc/doc_root.h"

#include "persist/unreadable_workbook.h"
#include "persist/workbook_link.h"
#include "persist/workbook_save.h"
#include "runtime/base/worker_body.h"
#include "runtime/durable/unique_fd.h"

namespace quillo {

namespace {

ReadError read_error(int err) {
  return {err, std::generic_category().message(err)};
}

// The file is untrusted: its size is bounded before any buffer is sized, and a file that grows
// while being read is cut off at the same bound.
std::expected<std::vector<std::uint8_t>, ReadError> read_bounded(const std::filesystem::path& path,
                                                                 WorkbookFileIdentity& identity) {
  // Non-blocking so that a FIFO planted at the path cannot stall the open.
  zarn::durable::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return std::unexpected(read_error(errno));
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(read_error(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(read_error(EISDIR));
  if (!S_ISREG(st.st_mode)) return std::unexpected(ReadError{EINVAL, "not a regular file"});
  identity = workbook_file_identity(st);
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxWorkbookFileBytes) {
    return std::unexpected(read_error(EFBIG));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (true) {
    if (done == bytes.size()) {
      if (bytes.size() >= kMaxWorkbookFileBytes + 1) return std::unexpected(read_error(EFBIG));
      bytes.resize(std::min(kMaxWorkbookFileBytes + 1, bytes.size() + (std::size_t{64} << 10)));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(read_error(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done > kMaxWorkbookFileBytes) return std::unexpected(read_error(EFBIG));
  bytes.resize(done);
  return bytes;
}

LoadOutcome failure(const WorkbookLoadJob& job, std::string message) {
  return LoadFailure{std::move(message), set_aside_unreadable_workbook(job.path, job.generation)};
}

LoadOutcome load_workbook(const WorkbookLoadJob& job, const WorkbookDecoder& decode) {
  WorkbookFileIdentity identity;
  auto bytes = read_bounded(job.path, identity);
  if (!bytes) {
    if (bytes.error().err == ENOENT) return NoWorkbookFile{};
    return failure(job, fmt::format("could not read saved workbook: {}", bytes.error().text));
  }
  auto document = decode(*bytes);
  if (!document) {
    return failure(job,
                   fmt::format("could not decode saved workbook: {}", document.error().message));
  }
  Heads heads = document->heads();
  // The bytes are not kept: the first save writes from the running document itself.
  bytes = {};
  // A history begun apart from the shared root is copied onto it here, off the UI thread; the
  // file then holds another history than the running document, and is written again.
  if (!doc_on_shared_root(*document)) *document = doc_rerooted(*document);
  return LoadedWorkbook{std::move(*document), std::move(heads), identity};
}

}  // namespace

std::expected<WorkbookFileBytes, ReadError> read_workbook_file(const std::filesystem::path& path) {
  WorkbookFileBytes read;
  auto bytes = read_bounded(path, read.identity);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  read.bytes = std::move(*bytes);
  return read;
}

std::expected<zarn::crdt::Document, zarn::crdt::Error> decode_workbook(
    std::span<const std::uint8_t> bytes) {
  return zarn::crdt::Document::load(bytes, kMaxWorkbookFileBytes);
}

void run_workbook_load_job(WorkbookLoadJob job) {
  run_workbook_load_job(std::move(job), decode_workbook);
}

void run_workbook_load_job(WorkbookLoadJob job, const WorkbookDecoder& decode) {
  // Nothing of ours writes beside the workbook before its load has ended; saves write beside
  // the file behind a link.
  const auto file = workbook_file_behind_links(job.path).value_or(job.path);
  if (const auto dir = file.parent_path(); !dir.empty()) remove_stale_workbook_temporaries(dir);
  // Running out of memory while decoding is an unreadable file like any other: it is set aside,
  // or every start would fail the same way.
  LoadOutcome outcome = zarn::base::result_or_exception(
      [&] { return load_workbook(job, decode); },
      [&](const std::string& text) {
        return failure(job, fmt::format("could not decode saved workbook: {}", text));
      });
  (void)std::move(job.sender)
      .send(PersistenceResult{PersistenceResult::Loaded{std::move(outcome), job.generation}});
}

}  // namespace quillo
