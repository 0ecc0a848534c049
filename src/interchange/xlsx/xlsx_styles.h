#pragma once
// Which cell styles of an XLSX workbook show their numbers as dates or times.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/package/zip_reader.h"

namespace quillo {

enum class XlsxNumberClass : std::uint8_t { Number, Date, Time };

// The class of a number format code: Date when it shows a day, month or year, Time when it
// shows only clock or elapsed parts, Number otherwise. Quoted text, escaped characters and
// bracketed colours and conditions are not looked at.
XlsxNumberClass classify_number_format(std::string_view code);

// The class of a built-in number format id.
XlsxNumberClass builtin_number_class(std::uint32_t id);

// What a number format code means to us: its class, and our FormatKind and parameter bytes
// where one of our formats matches (kind 0 otherwise).
struct XlsxNumberFormat {
  XlsxNumberClass number_class = XlsxNumberClass::Number;
  std::uint8_t kind = 0;
  std::uint8_t parameter = 0;
};

XlsxNumberFormat number_format_of_code(std::string_view code);
XlsxNumberFormat builtin_number_format(std::uint32_t id);

class XlsxStyles {
 public:
  void add_style(XlsxNumberFormat format) { styles_.push_back(format); }
  // Index of a cell's s attribute; unknown indexes are plain numbers.
  XlsxNumberFormat format(std::uint64_t style) const {
    return style < styles_.size() ? styles_[style] : XlsxNumberFormat{};
  }
  XlsxNumberClass number_class(std::uint64_t style) const { return format(style).number_class; }

 private:
  std::vector<XlsxNumberFormat> styles_;
};

std::expected<XlsxStyles, std::string> read_xlsx_styles(ZipReader& package, std::string_view part);

}  // namespace quillo
