/*
 * Rewrites cached formula results inside the sheet parts of an XLSX package that has already been
 * written. retype_cached_results walks one sheet's XML a single time, finding each listed cell's
 * `<c r="...">` element after the previous one and patching its type attribute or value text.
 * retype_package_results opens the package with libzip, reads each sheet part that has listed
 * cells, stages the patched text as a replacement and commits everything with zip_close. Any early
 * return discards the archive, so its pending replacements are never written.
 */
#include "interchange/xlsx/xlsx_cached_results.h"

#include <zip.h>

#include <fmt/format.h>

#include <memory>

namespace quillo {

namespace {

// Discards the archive and its staged changes, unless zip_close has succeeded and the pointer has
// been set back to null.
struct ArchiveCloser {
  zip_t* archive = nullptr;
  ~ArchiveCloser() {
    if (archive != nullptr) zip_discard(archive);
  }
};

std::string archive_error(zip_t* archive) {
  return zip_strerror(archive);
}

// Reads the whole entry into a string sized from its stat; a read that returns fewer bytes than
// that size is an error.
std::expected<std::string, std::string> read_entry(zip_t* archive, zip_uint64_t index) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0) {
    return std::unexpected(archive_error(archive));
  }
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive, index, 0),
                                                          &zip_fclose);
  if (!file) return std::unexpected(archive_error(archive));
  std::string data(stat.size, '\0');
  if (zip_fread(file.get(), data.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
    return std::unexpected(std::string("short read of a written sheet"));
  }
  return data;
}

}  // namespace

std::string retype_cached_results(std::string_view sheet_xml, std::span<const CachedResult> cells) {
  std::string out;
  out.reserve(sheet_xml.size());
  std::size_t at = 0;
  for (const CachedResult& result : cells) {
    const std::string open = fmt::format("<c r=\"{}\"", result.cell);
    const std::size_t start = sheet_xml.find(open, at);
    if (start == std::string_view::npos) break;
    const std::size_t end = sheet_xml.find("</c>", start);
    if (end == std::string_view::npos) break;
    std::string element(sheet_xml.substr(start, end - start));
    // " t=\"str\"" is 8 characters, the length the replacements below overwrite.
    const std::size_t type = element.find(" t=\"str\"");
    const std::size_t value = element.rfind("<v>");
    if (result.type == CachedResultType::Number) {
      const std::size_t close = element.rfind("</v>");
      if (value != std::string::npos && close != std::string::npos && close > value) {
        // Only the text between the last <v> and its </v> changes; the type attribute is left as
        // the writer put it.
        element.replace(value + 3, close - value - 3, result.number);
      }
    } else if (type != std::string::npos && value != std::string::npos) {
      // An error and a truth value both need a t="str" attribute and a <v>; otherwise the element
      // is kept as written.
      if (result.type == CachedResultType::Error) {
        element.replace(type, 8, " t=\"e\"");
      } else {
        element.replace(type, 8, " t=\"b\"");
        // Everything after <v> is replaced by "1" if it starts with "TRUE", else by "0", and </v>
        // is appended again; `t="str"...<v>TRUE</v>` becomes `t="b"...<v>1</v>`.
        const std::size_t v = element.rfind("<v>") + 3;
        // GCC 12 reports a bogus overlapping copy of 2^63 bytes inside the inlined replace (GCC
        // bug 105651).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        element.replace(v, element.size() - v, element.compare(v, 4, "TRUE") == 0 ? "1" : "0");
#pragma GCC diagnostic pop
        element += "</v>";
      }
    }
    // The element stops just before its "</c>", so `at` lands there and that tag is copied with
    // the text that follows.
    out.append(sheet_xml.substr(at, start - at));
    out += element;
    at = end;
  }
  out.append(sheet_xml.substr(at));
  return out;
}

std::expected<void, std::string> retype_package_results(
    const std::filesystem::path& path, std::span<const std::vector<CachedResult>> sheets) {
  int error = 0;
  // There is no archive to ask when opening fails, so the error code's text comes from a
  // zip_error_t.
  ArchiveCloser owner{zip_open(path.c_str(), 0, &error)};
  if (owner.archive == nullptr) {
    zip_error_t z;
    zip_error_init_with_code(&z, error);
    std::string text = zip_error_strerror(&z);
    zip_error_fini(&z);
    return std::unexpected(std::move(text));
  }
  // Each replaced part's bytes must outlive zip_close, which reads them.
  std::vector<std::string> parts;
  // With capacity reserved for every sheet, push_back never reallocates, so the buffers given to
  // zip_source_buffer stay where they are until zip_close reads them.
  parts.reserve(sheets.size());
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].empty()) continue;
    // Sheet index i maps to part sheet{i+1}; index 2 is xl/worksheets/sheet3.xml.
    const std::string name = fmt::format("xl/worksheets/sheet{}.xml", i + 1);
    const zip_int64_t index = zip_name_locate(owner.archive, name.c_str(), 0);
    if (index < 0) return std::unexpected(archive_error(owner.archive));
    auto xml = read_entry(owner.archive, static_cast<zip_uint64_t>(index));
    if (!xml) return std::unexpected(std::move(xml.error()));
    parts.push_back(retype_cached_results(*xml, sheets[i]));
    zip_source_t* source =
        zip_source_buffer(owner.archive, parts.back().data(), parts.back().size(), 0);
    if (source == nullptr) return std::unexpected(archive_error(owner.archive));
    // A source that the archive refuses is not owned by the archive, so it is freed here.
    if (zip_file_replace(owner.archive, static_cast<zip_uint64_t>(index), source, 0) != 0) {
      zip_source_free(source);
      return std::unexpected(archive_error(owner.archive));
    }
  }
  // If zip_close fails, the handle stays set and the closer discards it; only a successful close
  // clears it.
  if (zip_close(owner.archive) != 0) return std::unexpected(archive_error(owner.archive));
  owner.archive = nullptr;
  return {};
}

}  // namespace quillo
