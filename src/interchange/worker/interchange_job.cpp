/*
 * Maps interchange formats to file extensions, and the six interchange operations to requests with
 * their direction, format and path.
 */
#include "interchange/worker/interchange_job.h"

namespace quillo {

std::string_view interchange_extension(InterchangeFormat format) {
  switch (format) {
    case InterchangeFormat::Csv:
      return "csv";
    case InterchangeFormat::Xlsx:
      return "xlsx";
    case InterchangeFormat::Ods:
      return "ods";
  }
  // Only for a value outside the enum; it falls back to CSV.
  return "csv";
}

std::optional<InterchangeRequest> interchange_request(const QuilloOperation& operation) {
  // Variants 0-2 import and 3-5 export, each in the order CSV, XLSX, ODS.
  const std::size_t index = operation.index();
  if (index > 5) return std::nullopt;
  InterchangeRequest request;
  request.direction = index <= 2 ? InterchangeDirection::Import : InterchangeDirection::Export;
  // index % 3 gives the format in both halves: variant 4 is an export (above 2) and 4 % 3 = 1,
  // which is XLSX.
  request.format = static_cast<InterchangeFormat>(index % 3);
  std::visit(
      [&](const auto& variant) {
        // Copies path only from variants that have such a member; the others leave it empty.
        if constexpr (requires { variant.path; }) request.path = variant.path;
      },
      operation.value);
  return request;
}

}  // namespace quillo
