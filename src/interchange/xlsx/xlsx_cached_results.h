#pragma once
// The XLSX workbook writer caches every formula result that is not a number as a string, so
// readers that do not recalculate would show TRUE as text and #DIV/0! as a word; and it prints
// numbers with 16 significant digits, where some need 17 to read back the same. The written
// package's sheet parts are mended afterwards: truth values as t="b", errors as t="e", such
// numbers with their exact text.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

enum class CachedResultType : std::uint8_t { Boolean, Error, Number };

struct CachedResult {
  std::string cell;  // "B7", as the sheet part writes r="B7"
  CachedResultType type = CachedResultType::Boolean;
  std::string number;  // for Number: the text that replaces the written value
};

// `sheet_xml` with each listed cell's string cache retyped, or its number rewritten; `cells` in
// row-major order, as the part lists them. A listed cell that is not a string-cached formula
// (or, for Number, has no value) is left as it is.
std::string retype_cached_results(std::string_view sheet_xml, std::span<const CachedResult> cells);

// retype_cached_results applied inside the package at `path` to "xl/worksheets/sheet{n}.xml",
// with the cells of sheet n at index n - 1. The error is libzip's text.
std::expected<void, std::string> retype_package_results(
    const std::filesystem::path& path, std::span<const std::vector<CachedResult>> sheets);

}  // namespace quillo
