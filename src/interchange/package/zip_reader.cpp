/*
 * Wraps a libzip archive opened read-only, from a file or from caller-owned bytes, and inflates
 * entries in fixed-size chunks to a sink. Each inflated byte counts toward a per-entry limit and
 * toward a running total kept for the reader's lifetime, so later entries share what earlier ones
 * used. An archive with too many entries is refused when it is opened, and read collects one entry
 * through the same stream path.
 */
#include "interchange/package/zip_reader.h"

#include <zip.h>

#include <array>

#include <fmt/format.h>

namespace quillo {
namespace {

// The read buffer size in stream; the buffer sits on the stack for the duration of each call.
constexpr std::size_t kChunkBytes = 64 * 1024;

// Turns an error code reported by zip_open into libzip's message.
std::string libzip_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string libzip_text(zip_error_t* error) {
  return zip_error_strerror(error);
}

}  // namespace

void ZipReader::Closer::operator()(zip* archive) const {
  // zip_discard closes without writing anything back, which suits an archive opened read-only.
  zip_discard(archive);
}

ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

std::expected<ZipReader, std::string> ZipReader::checked(zip* archive) {
  // The reader owns the archive from here, so it is discarded if the check below fails.
  ZipReader reader(archive);
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  // A negative count is refused too.
  if (entries < 0 || static_cast<std::uint64_t>(entries) > kZipMaxEntries) {
    return std::unexpected(fmt::format("the archive has more than {} entries", kZipMaxEntries));
  }
  return reader;
}

std::expected<ZipReader, std::string> ZipReader::open_file(const std::filesystem::path& path) {
  int code = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    return std::unexpected(
        fmt::format("the file is not a readable ZIP archive: {}", libzip_text(code)));
  }
  return checked(archive);
}

std::expected<ZipReader, std::string> ZipReader::open_memory(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // Freeing flag 0 leaves the bytes owned by the caller; libzip reads them in place.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip* archive = nullptr;
  if (source != nullptr) {
    archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // After a successful open the archive owns the source; after a failed one it is freed here.
    if (archive == nullptr) zip_source_free(source);
  }
  if (archive == nullptr) {
    std::string failure{
        fmt::format("the file is not a readable ZIP archive: {}", libzip_text(&error))};
    zip_error_fini(&error);
    return std::unexpected(std::move(failure));
  }
  zip_error_fini(&error);
  return checked(archive);
}

bool ZipReader::contains(std::string_view name) const {
  const std::string key(name);
  // Looks the name up without regard to case, the same way stream does.
  return zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::expected<void, std::string> ZipReader::stream(std::string_view name, const ChunkSink& sink) {
  const std::string key(name);
  const zip_int64_t index = zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE);
  if (index < 0) {
    return std::unexpected(fmt::format("the package has no entry {}", name));
  }
  const auto too_large = [&] {
    return std::unexpected(
        fmt::format("{} inflates to more than {} MiB", name, kZipMaxEntryBytes >> 20));
  };
  // A declared size over the limit is refused at once; a smaller one proves nothing.
  zip_stat_t stat;
  zip_stat_init(&stat);
  // If the stat fails or has no size, this early check is skipped; the counting below still
  // applies.
  if (zip_stat_index(archive_.get(), index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
      stat.size > kZipMaxEntryBytes) {
    return too_large();
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive_.get(), index, 0),
                                                         &zip_fclose);
  if (!file) {
    return std::unexpected(
        fmt::format("cannot read {}: {}", name, libzip_text(zip_get_error(archive_.get()))));
  }
  std::array<char, kChunkBytes> buffer;
  std::uint64_t entry_bytes = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
    if (got < 0) {
      return std::unexpected(
          fmt::format("cannot inflate {}: {}", name, zip_file_strerror(file.get())));
    }
    if (got == 0) break;
    const auto n = static_cast<std::uint64_t>(got);
    entry_bytes += n;
    total_ += n;
    // Both limits are checked before the sink sees the chunk, so the sink never receives bytes
    // past a limit; total_ keeps the counted bytes all the same.
    if (entry_bytes > kZipMaxEntryBytes) return too_large();
    if (total_ > kZipMaxTotalBytes) {
      return std::unexpected(
          fmt::format("the archive inflates to more than {} MiB in all", kZipMaxTotalBytes >> 20));
    }
    // A sink error ends the read and is returned unchanged.
    if (auto done = sink(std::string_view(buffer.data(), n)); !done) return done;
  }
  return {};
}

std::expected<std::string, std::string> ZipReader::read(std::string_view name) {
  std::string content;
  auto done = stream(name, [&](std::string_view chunk) -> std::expected<void, std::string> {
    content.append(chunk);
    return {};
  });
  if (!done) return std::unexpected(std::move(done.error()));
  return content;
}

}  // namespace quillo
