/*
 * Builds the file-chooser requests for import and export and keeps at most one open at a time.
 * open_interchange_chooser uses the optional slot as its guard: it sends the request for the
 * direction and stores the receiver together with the direction and format, so the answer can be
 * matched to its job. It returns the status text to show, and nothing while the slot is still
 * occupied.
 */
#include "interchange/worker/interchange_chooser.h"

#include <fmt/format.h>

namespace quillo {

namespace portal = zarn::ui::portal;

portal::FileFilter file_filters(InterchangeFormat format) {
  switch (format) {
    case InterchangeFormat::Csv:
      return portal::FileFilter("CSV").glob("*.csv");
    case InterchangeFormat::Xlsx:
      return portal::FileFilter("Excel workbook").glob("*.xlsx");
    case InterchangeFormat::Ods:
      return portal::FileFilter("Calc spreadsheet").glob("*.ods");
  }
  // Reached only for a value outside the three enumerators; it falls back to the CSV filter.
  return portal::FileFilter("CSV").glob("*.csv");
}

portal::PickRequest import_pick_request(InterchangeFormat format) {
  portal::PickRequest request;
  request.mode = portal::PickMode::Open;
  request.title = "Import spreadsheet";
  request.accept_label = "Import";
  request.thread_name = "quillo-portal-import";
  request.filters = {file_filters(format), portal::FileFilter::all_files()};
  return request;
}

portal::PickRequest export_pick_request(InterchangeFormat format,
                                        std::optional<std::string_view> sheet_name) {
  portal::PickRequest request;
  request.mode = portal::PickMode::Save;
  request.title = "Export spreadsheet";
  request.accept_label = "Export";
  // With sheet name "Q3" and XLSX the suggestion is "Q3.xlsx", and without a sheet it is
  // "Sheet.xlsx"; the sheet name is inserted as given.
  request.suggested_name =
      fmt::format("{}.{}", sheet_name.value_or("Sheet"), interchange_extension(format));
  request.thread_name = "quillo-portal-export";
  request.filters = {file_filters(format)};
  return request;
}

std::optional<std::string> open_interchange_chooser(std::optional<ChooserRequest>& slot,
                                                    InterchangeDirection direction,
                                                    InterchangeFormat format,
                                                    std::optional<std::string_view> sheet_name) {
  // The open request keeps its slot untouched, and the caller shows no new status.
  if (slot) return std::nullopt;
  if (direction == InterchangeDirection::Import) {
    slot.emplace(ChooserRequest{direction, format, portal::send(import_pick_request(format))});
    // The import status names the extension, e.g. "Choose a .ods file to import…" for ODS.
    return fmt::format("Choose a .{} file to import…", interchange_extension(format));
  }
  slot.emplace(
      ChooserRequest{direction, format, portal::send(export_pick_request(format, sheet_name))});
  return std::string("Choose where to save…");
}

}  // namespace quillo
