#pragma once
// Straight (not premultiplied) sRGB colours with components in [0, 1].

#include <algorithm>
#include <cstdint>

namespace zarn::ui {

struct Color {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 1.0;

  static constexpr Color rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                              std::uint8_t a = 255) {
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  }
  static constexpr Color black() { return {0.0, 0.0, 0.0, 1.0}; }
  static constexpr Color white() { return {1.0, 1.0, 1.0, 1.0}; }
  static constexpr Color transparent() { return {0.0, 0.0, 0.0, 0.0}; }

  // Scales the alpha: accent.multiply_alpha(0.15) is a 15 % wash of the accent.
  constexpr Color multiply_alpha(double factor) const {
    return {r, g, b, std::clamp(a * factor, 0.0, 1.0)};
  }
  constexpr Color with_alpha(double alpha) const { return {r, g, b, std::clamp(alpha, 0.0, 1.0)}; }
  // Straight interpolation towards `other` by t (alpha included).
  constexpr Color mix(const Color& other, double t) const {
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t,
            a + (other.a - a) * t};
  }
  // Relative luminance of the sRGB components (no linearisation; used only to pick contrast).
  constexpr double luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace zarn::ui
