#pragma once
// Measuring and drawing single lines of text with Pango. Widths come from the shaped text;
// a line's height is its style's pixel size times its line height, so layout does not
// depend on the font's own ascent and descent.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/ui/color.h"
#include "runtime/ui/geometry.h"
#include "runtime/ui/scene.h"

namespace zarn::ui::text_render {

// The weights drawing asks for, lightest first.
enum class Weight : std::uint8_t { Regular = 0, Medium = 1, Semibold = 2, Bold = 3 };

struct TextStyle {
  float size = 14.0f;         // resolved pixel size (text scale applied)
  float line_height = 1.25f;  // multiple of the size
  Weight weight = Weight::Regular;
  bool italic = false;  // the styled variant

  TextStyle with_weight(Weight w) const {
    TextStyle s = *this;
    s.weight = w;
    return s;
  }
  TextStyle styled() const {
    TextStyle s = *this;
    s.italic = true;
    return s;
  }
  double line_pixels() const { return static_cast<double>(size) * line_height; }
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Texts longer than this are measured and drawn cut at a character boundary: nothing on
// screen needs more, and shaping cost grows with the length.
inline constexpr std::size_t kMaxShapedBytes = 64 * 1024;

class TextRenderer {
 public:
  // `family` is a Pango family list; the default prefers DejaVu Sans.
  explicit TextRenderer(std::string family = "DejaVu Sans, sans-serif");
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;
  TextRenderer(TextRenderer&&) noexcept;
  TextRenderer& operator=(TextRenderer&&) noexcept;

  // Enlarges every style made afterwards (an accessibility text size); values that are not
  // finite and positive reset it to 1.
  void set_text_scale(double scale);
  double text_scale() const { return scale_; }
  const std::string& family() const { return family_; }

  // A style of `size` logical units with the text scale applied and line height 1.25.
  TextStyle style(float size) const;
  // A style whose size is already resolved (no scale applied).
  static TextStyle pixel_style(float pixel_size) { return TextStyle{.size = pixel_size}; }

  Size measure(std::string_view text, const TextStyle& style) const;
  double measure_width(std::string_view text, float pixel_size) const {
    return measure(text, pixel_style(pixel_size)).width;
  }

  // The longest prefix that fits in `max_width` with "…" appended, the text itself when it
  // fits, and the empty text when not even the ellipsis fits.
  std::string elide_to_width(std::string_view text, const TextStyle& style, double max_width) const;

  // Draws with the line box's top-left corner at the transform's origin.
  void draw(scene::Scene& scene, std::string_view text, const TextStyle& style, const Color& color,
            const Affine& transform) const;
  void draw_sized(scene::Scene& scene, std::string_view text, const Color& color,
                  const Affine& transform, float pixel_size) const {
    draw(scene, text, pixel_style(pixel_size), color, transform);
  }

  scene::Font font_for(const TextStyle& style) const;

 private:
  struct Impl;
  std::string family_;
  double scale_ = 1.0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zarn::ui::text_render
