#pragma once
// The shared string table of an XLSX workbook, kept as one text buffer and offsets so that a
// table of millions of short strings stays small.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/package/xml_reader.h"
#include "interchange/package/zip_reader.h"

namespace quillo {

// Replaces each _xHHHH_ escape by the UTF-16 code unit it names (pairs forming one character).
std::string decode_xlsx_escapes(std::string_view text);

class XlsxSharedStrings {
 public:
  void add(std::string_view text);
  std::optional<std::string_view> at(std::uint64_t index) const;
  std::size_t size() const { return ends_.size(); }

 private:
  std::string text_;
  std::vector<std::uint32_t> ends_;
};

// Gathers the visible text of a string item (<si> or <is>): its <t> texts, rich runs joined,
// phonetic runs left out. Feed it every event inside the item.
class XlsxStringItem {
 public:
  void start_element(const XmlName& name);
  void end_element(const XmlName& name);
  void text(std::string_view text);
  // The decoded text gathered so far, which is then cleared.
  std::string take();
  std::size_t pending_bytes() const { return raw_.size(); }

 private:
  std::string raw_;
  int phonetic_depth_ = 0;
  bool in_text_ = false;
};

std::expected<XlsxSharedStrings, std::string> read_xlsx_shared_strings(ZipReader& package,
                                                                       std::string_view part);

}  // namespace quillo
