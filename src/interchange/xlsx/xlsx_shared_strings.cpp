/*
 * Reads the shared string table of an XLSX package. A SharedStringsHandler receives the XML events
 * of the part and hands every event inside an <si> item to one XlsxStringItem. When the item
 * closes, its decoded text is stored with XlsxSharedStrings::add, so table index n is the n-th
 * <si>. The item keeps only <t> text outside phonetic runs, and decode_xlsx_escapes turns _xHHHH_
 * escapes into UTF-8 when the text is taken.
 */
#include "interchange/xlsx/xlsx_shared_strings.h"

#include "interchange/package/package_part.h"
#include "interchange/xlsx/ooxml_names.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace utf8 = zarn::utf8;
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of an escape at `pos`, if one is there.
std::optional<char32_t> escape_at(std::string_view text, std::size_t pos) {
  // An escape is exactly seven bytes: "_x", four hex digits and "_". A shorter run near the end of
  // the text stays plain text.
  if (pos + 7 > text.size() || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_') {
    return std::nullopt;
  }
  char32_t unit = 0;
  for (std::size_t i = pos + 2; i < pos + 6; ++i) {
    const int digit = hex_digit(text[i]);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<char32_t>(digit);
  }
  return unit;
}

}  // namespace

std::string decode_xlsx_escapes(std::string_view text) {
  // Text with no "_x" cannot hold an escape, so it is copied without the byte-by-byte scan.
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto unit = escape_at(text, pos);
    if (!unit) {
      out += text[pos++];
      continue;
    }
    pos += 7;
    char32_t code = *unit;
    // A high surrogate is joined only with an escape right after it that is a low surrogate. For
    // example, _xD83D__xDE00_ gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (const auto low = escape_at(text, pos); low && *low >= 0xDC00 && *low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
        pos += 7;
      }
    }
    utf8::append(out, code);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

void XlsxSharedStrings::add(std::string_view text) {
  text_.append(text);
  // ends_ holds the end offset of each string in text_, so string i spans from the previous end
  // (or 0) to ends_[i]. An empty string repeats the previous offset.
  ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

std::optional<std::string_view> XlsxSharedStrings::at(std::uint64_t index) const {
  if (index >= ends_.size()) return std::nullopt;
  const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(begin, ends_[index] - begin);
}

void XlsxStringItem::start_element(const XmlName& name) {
  if (!is_spreadsheetml(name.ns)) return;
  // A depth count rather than a flag lets nested rPh elements be left out as a whole.
  if (name.local == "rPh") ++phonetic_depth_;
  if (name.local == "t" && phonetic_depth_ == 0) in_text_ = true;
}

void XlsxStringItem::end_element(const XmlName& name) {
  if (!is_spreadsheetml(name.ns)) return;
  if (name.local == "rPh" && phonetic_depth_ > 0) --phonetic_depth_;
  if (name.local == "t") in_text_ = false;
}

void XlsxStringItem::text(std::string_view text) {
  if (in_text_) raw_.append(text);
}

std::string XlsxStringItem::take() {
  // take also resets the phonetic and text state, so the same object can gather the next item.
  std::string decoded = decode_xlsx_escapes(raw_);
  raw_.clear();
  phonetic_depth_ = 0;
  in_text_ = false;
  return decoded;
}

namespace {

class SharedStringsHandler : public XmlHandler {
 public:
  void start_element(const XmlName& name, const XmlAttributes&) override {
    // Inside an item, every element goes to the item whatever its namespace; only the closing si
    // ends it.
    if (in_item_) {
      item_.start_element(name);
    } else if (is_spreadsheetml(name.ns) && name.local == "si") {
      in_item_ = true;
    }
  }
  void end_element(const XmlName& name) override {
    if (!in_item_) return;
    if (is_spreadsheetml(name.ns) && name.local == "si") {
      strings.add(item_.take());
      in_item_ = false;
    } else {
      item_.end_element(name);
    }
  }
  void text(std::string_view text) override {
    if (in_item_) item_.text(text);
  }

  XlsxSharedStrings strings;

 private:
  XlsxStringItem item_;
  bool in_item_ = false;
};

}  // namespace

std::expected<XlsxSharedStrings, std::string> read_xlsx_shared_strings(ZipReader& package,
                                                                       std::string_view part) {
  SharedStringsHandler handler;
  if (auto read = read_xml_part(package, part, handler); !read) {
    return std::unexpected(read.error());
  }
  return std::move(handler.strings);
}

}  // namespace quillo
