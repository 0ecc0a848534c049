#pragma once
// The refusals more than one command meets, each with its one fixed text, so that the
// document's checks and the commands that check first read the same.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace quillo {

enum class RefusalReason : std::uint8_t {
  TooManyCells,
  SheetTargetGone,
  CommentThreadGone,
  ChartGone,
};

inline constexpr std::array<std::pair<RefusalReason, std::string_view>, 4> kRefusalReasons{{
    {RefusalReason::TooManyCells, "too many cells in one action"},
    {RefusalReason::SheetTargetGone, "sheet target no longer exists"},
    {RefusalReason::CommentThreadGone, "comment thread no longer exists"},
    {RefusalReason::ChartGone, "chart no longer exists"},
}};

// The row's index is the enumerator's value, so the lookup is one step.
static_assert([] {
  for (std::size_t i = 0; i < kRefusalReasons.size(); ++i) {
    if (static_cast<std::size_t>(kRefusalReasons[i].first) != i) return false;
  }
  return true;
}());

constexpr std::string_view refusal_reason_text(RefusalReason reason) {
  return kRefusalReasons[static_cast<std::size_t>(reason)].second;
}

}  // namespace quillo
