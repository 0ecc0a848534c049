/*
 * Picks a formula reference's colour from seven that cycle, and numbers references by the first
 * appearance of their text so that equal texts share a colour.
 */
#include "grid/reference_colors.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace quillo {

using zarn::ui::Color;

Color reference_color(std::size_t index) {
  static constexpr std::array<Color, 7> kColors = {
      Color::rgb8(84, 155, 245),  Color::rgb8(226, 91, 91),  Color::rgb8(63, 187, 83),
      Color::rgb8(177, 108, 240), Color::rgb8(224, 138, 42), Color::rgb8(31, 189, 168),
      Color::rgb8(226, 99, 176),
  };
  return kColors[index % kColors.size()];
}

std::vector<std::size_t> distinct_strings(std::span<const FormulaReference> references) {
  std::unordered_map<std::string_view, std::size_t> seen;
  std::vector<std::size_t> out;
  out.reserve(references.size());
  for (const FormulaReference& ref : references) {
    // seen.size() is read before the insert, so texts A, B, A give 0, 1, 0; a repeated text keeps
    // its first number.
    const auto [it, inserted] = seen.try_emplace(ref.text, seen.size());
    out.push_back(it->second);
  }
  return out;
}

}  // namespace quillo
