#pragma once
// The records of one import or export on the interchange worker: what the UI thread hands
// over, and the one result that comes back under the job's operation generation.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "actions/action_types.h"
#include "doc/sheet_contents.h"
#include "interchange/records/sheet_grid.h"
#include "runtime/base/one_shot.h"

namespace quillo {

enum class InterchangeDirection : std::uint8_t { Import = 0, Export = 1 };

enum class InterchangeFormat : std::uint8_t { Csv = 0, Xlsx = 1, Ods = 2 };

// "csv", "xlsx" or "ods".
std::string_view interchange_extension(InterchangeFormat format);

// The job an interchange operation (ImportCsv ... ExportOds) stands for, and its path; nothing
// for the other operations.
struct InterchangeRequest {
  InterchangeDirection direction = InterchangeDirection::Import;
  InterchangeFormat format = InterchangeFormat::Csv;
  std::optional<std::string> path;

  friend bool operator==(const InterchangeRequest&, const InterchangeRequest&) = default;
};
std::optional<InterchangeRequest> interchange_request(const QuilloOperation& operation);

struct ExportWritten {
  std::filesystem::path temporary;
  std::filesystem::path destination;

  friend bool operator==(const ExportWritten&, const ExportWritten&) = default;
};

struct ImportRead {
  std::vector<ImportedGrid> snapshots;
  std::filesystem::path source;

  friend bool operator==(const ImportRead&, const ImportRead&) = default;
};

// The error text, or what the job produced.
using InterchangeOutcome = std::variant<std::string, ExportWritten, ImportRead>;

struct InterchangeResult {
  InterchangeDirection direction = InterchangeDirection::Import;
  InterchangeFormat format = InterchangeFormat::Csv;
  std::uint64_t generation = 0;
  InterchangeOutcome outcome;
};

using InterchangeSender = zarn::base::OneShotSender<InterchangeResult>;
using InterchangeReceiver = zarn::base::OneShotReceiver<InterchangeResult>;

// The owned input of the worker.
struct InterchangeJob {
  InterchangeSender sender;
  std::filesystem::path path;         // the file to read, or the export destination
  std::vector<SheetContents> sheets;  // for an export; empty for an import
  std::uint64_t generation = 0;
  InterchangeDirection direction = InterchangeDirection::Import;
  InterchangeFormat format = InterchangeFormat::Csv;
};

// A finished job kept until the operation lifecycle commits or cancels it.
struct StagedImport {
  InterchangeFormat format = InterchangeFormat::Csv;
  std::uint64_t generation = 0;
  std::vector<ImportedGrid> snapshots;
  std::filesystem::path source;
};
struct StagedExport {
  InterchangeFormat format = InterchangeFormat::Csv;
  std::uint64_t generation = 0;
  std::filesystem::path temporary;
  std::filesystem::path destination;
};
using StagedInterchange = std::variant<std::monostate, StagedImport, StagedExport>;

}  // namespace quillo
