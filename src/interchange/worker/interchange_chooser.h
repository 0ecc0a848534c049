#pragma once
// Asking the toolkit's file chooser for the file to import or the export destination.

#include <optional>
#include <string>
#include <string_view>

#include "interchange/worker/interchange_job.h"
#include "runtime/ui/portal.h"

namespace quillo {

// The format's filter: "CSV" *.csv, "Excel workbook" *.xlsx, "Calc spreadsheet" *.ods.
zarn::ui::portal::FileFilter file_filters(InterchangeFormat format);

// Open a file of the format (or any file), on the thread "quillo-portal-import".
zarn::ui::portal::PickRequest import_pick_request(InterchangeFormat format);

// Save as "{sheet}.{extension}" ("Sheet" without an active sheet), on the thread
// "quillo-portal-export", with the format's filter only.
zarn::ui::portal::PickRequest export_pick_request(InterchangeFormat format,
                                                  std::optional<std::string_view> sheet_name);

// An open chooser and the job its answer is for.
struct ChooserRequest {
  InterchangeDirection direction = InterchangeDirection::Import;
  InterchangeFormat format = InterchangeFormat::Csv;
  zarn::ui::portal::PickReceiver receiver;
};

// Sends the pick request of the direction and keeps its receiver in `slot`; the returned text
// is the status to show. Does nothing (and returns nothing) while a request is open.
std::optional<std::string> open_interchange_chooser(std::optional<ChooserRequest>& slot,
                                                    InterchangeDirection direction,
                                                    InterchangeFormat format,
                                                    std::optional<std::string_view> sheet_name);

}  // namespace quillo
