/*
 * Names the measurement systems and reads a name back by comparing it exactly with each; unknown
 * text yields nothing.
 */
#include "model/locale.h"

namespace quillo {

std::string_view measurement_name(Measurement measurement) {
  return measurement == Measurement::Imperial ? "Imperial" : "Metric";
}

std::optional<Measurement> measurement_from_name(std::string_view text) {
  for (Measurement measurement : kAllMeasurements) {
    if (measurement_name(measurement) == text) return measurement;
  }
  return std::nullopt;
}

}  // namespace quillo
