#pragma once
// The user's conventions as the runtime's settings file gives them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/currency.h"
#include "model/number_format.h"

namespace quillo {

// Read and kept with the locale; nothing else depends on it.
enum class Measurement : std::uint8_t { Metric, Imperial };

inline constexpr std::array<Measurement, 2> kAllMeasurements = {Measurement::Metric,
                                                                Measurement::Imperial};

// "Metric" or "Imperial"; the reader is exact and case-sensitive.
std::string_view measurement_name(Measurement measurement);
std::optional<Measurement> measurement_from_name(std::string_view text);

// Default-constructed, it is the locale used whenever none can be read: USD, ISO, H24, Metric.
struct Locale {
  Currency currency = Currency::USD;
  DateStyle date_format = DateStyle::ISO;
  TimeStyle time_format = TimeStyle::H24;
  Measurement measurement = Measurement::Metric;

  friend bool operator==(const Locale&, const Locale&) = default;
};

}  // namespace quillo
