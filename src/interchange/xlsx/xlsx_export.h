#pragma once
// XLSX export: every sheet's snapshot handed to the XLSX workbook writer, which owns the
// package layout; this file decides sheet names, the write of each cell and number formats.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "interchange/export/unique_sheet_names.h"
#include "interchange/records/sheet_grid.h"

namespace quillo {

// The 1900 date system counts a 29 February 1900 that never was: serials before its 60 are one
// below ours, from 61 (1900-03-01) on they agree.
inline constexpr double kFalseLeapDay = 60;
inline constexpr double kFirstTrueXlsxSerial = 61;
// Our date serial as the 1900 system writes it, and back.
double xlsx_date_serial(double serial);
double serial_from_xlsx_date(double serial);

// The number format text of a format kind and parameter; nothing for General, Boolean, Text.
std::optional<std::string_view> xlsx_number_format(std::uint8_t kind, std::uint8_t parameter);

// The worksheet names of an export, in order: sanitised, "Sheet" when empty, at most 31
// characters, and unique ignoring case by a " (n)" suffix.
std::vector<std::string> unique_xlsx_sheet_names(std::span<const ExportSnapshot> snapshots);

// Writes the workbook to `destination`; the error is the writer's text.
std::expected<void, std::string> export_xlsx(const std::filesystem::path& destination,
                                             std::span<const ExportSnapshot> snapshots);

}  // namespace quillo
