#include "interchange/xlsx/xlsx_styles.h"

#include <cctype>
#include <map>

#include "interchange/package/package_part.h"
#include "interchange/xlsx/ooxml_names.h"
#include "model/number_text.h"

namespace quillo {

XlsxNumberClass classify_number_format(std::string_view code) {
  bool date = false;
  bool time = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is shown or padded literally
    } else if (c == '[') {
      const auto close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const auto inside = code.substr(i + 1, close - i - 1);
      // Elapsed hours, minutes or seconds: [h], [mm], [ss].
      if (!inside.empty() && inside.find_first_not_of(inside[0]) == std::string_view::npos &&
          std::string_view("hHmMsS").find(inside[0]) != std::string_view::npos) {
        time = true;
      }
      i = close;
    } else if (c == 'd' || c == 'y' || c == 'm') {
      date = true;
    } else if (c == 'h' || c == 's') {
      time = true;
    }
  }
  // "m" next to hours or seconds is minutes, not months.
  if (date && time) {
    bool day_or_year = false;
    for (char c : code) day_or_year |= (c == 'd' || c == 'D' || c == 'y' || c == 'Y');
    if (!day_or_year) return XlsxNumberClass::Time;
  }
  if (date) return XlsxNumberClass::Date;
  if (time) return XlsxNumberClass::Time;
  return XlsxNumberClass::Number;
}

XlsxNumberClass builtin_number_class(std::uint32_t id) {
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
    return XlsxNumberClass::Date;
  }
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return XlsxNumberClass::Time;
  return XlsxNumberClass::Number;
}

namespace {

constexpr std::size_t kMaxCustomFormats = 65'536;

class StylesHandler : public XmlHandler {
 public:
  void start_element(const XmlName& name, const XmlAttributes& attributes) override {
    if (!is_spreadsheetml(name.ns)) return;
    if (name.local == "numFmt") {
      const auto id = parse_unsigned(attributes.get({}, "numFmtId").value_or(""));
      // Real workbooks hold a few hundred; a flood of them is not kept.
      if (id && custom_.size() < kMaxCustomFormats)
        custom_[*id] = classify_number_format(attributes.get({}, "formatCode").value_or(""));
    } else if (name.local == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name.local == "xf" && in_cell_xfs_) {
      const auto id = parse_unsigned(attributes.get({}, "numFmtId").value_or("0")).value_or(0);
      const auto custom = custom_.find(id);
      styles.add_style(custom != custom_.end() ? custom->second
                                               : builtin_number_class(static_cast<std::uint32_t>(
                                                     std::min<std::uint64_t>(id, UINT32_MAX))));
    }
  }
  void end_element(const XmlName& name) override {
    if (is_spreadsheetml(name.ns) && name.local == "cellXfs") in_cell_xfs_ = false;
  }

  XlsxStyles styles;

 private:
  std::map<std::uint64_t, XlsxNumberClass> custom_;
  bool in_cell_xfs_ = false;
};

}  // namespace

std::expected<XlsxStyles, std::string> read_xlsx_styles(ZipReader& package, std::string_view part) {
  StylesHandler handler;
  if (auto read = read_xml_part(package, part, handler); !read) {
    return std::unexpected(read.error());
  }
  return std::move(handler.styles);
}

}  // namespace quillo
