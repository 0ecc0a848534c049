#pragma once
// ODS export: a minimal OpenDocument spreadsheet package of our own making, with fixed
// automatic styles and one table per sheet; formulas in the OpenFormula namespace.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "interchange/records/sheet_grid.h"

namespace quillo {

// XML text content: "&", "<" and ">" escaped; characters XML cannot carry become U+FFFD.
std::string ods_escape_text(std::string_view text);

// ods_escape_text, then every double quote as "&quot;".
std::string ods_escape_attribute(std::string_view text);

// The shortest plain decimal (never an exponent) that reads back as `x`; x must be finite.
std::string ods_plain_number(double x);

// The package's manifest and content documents.
std::string ods_manifest_xml();
std::string ods_content_xml(std::span<const ExportSnapshot> snapshots);

// The whole package: "mimetype" stored first, then the manifest and the content deflated, all
// dated 1980-01-01 00:00:00. Refuses a sheet whose used area is above the dense export limit.
std::expected<std::string, std::string> ods_package(std::span<const ExportSnapshot> snapshots);

// ods_package written to `destination` (created or truncated).
std::expected<void, std::string> write_ods(const std::filesystem::path& destination,
                                           std::span<const ExportSnapshot> snapshots);

}  // namespace quillo
