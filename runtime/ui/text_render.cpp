/*
 * Measures and draws single lines through one Pango context per renderer, keeping measured widths
 * in a cache keyed by size, weight, slant and text. Text longer than kMaxShapedBytes is cut at a
 * character boundary before it is measured or drawn. Elision searches by binary search for the
 * most characters that still fit with an ellipsis, measuring each candidate. Only style() applies
 * the text scale; pixel styles pass through unscaled.
 */
#include "runtime/ui/text_render.h"

#include <cmath>
#include <unordered_map>

#include "runtime/ui/pango_font.h"
#include "runtime/text/utf8.h"

namespace zarn::ui::text_render {
namespace {

std::uint16_t pango_weight(Weight w) {
  switch (w) {
    case Weight::Regular:
      return 400;
    case Weight::Medium:
      return 500;
    case Weight::Semibold:
      return 600;
    case Weight::Bold:
      return 700;
  }
  // Weights outside the enum are drawn at the regular weight.
  return 400;
}

std::string_view shaped_part(std::string_view text) {
  if (text.size() <= kMaxShapedBytes) return text;
  return text.substr(0, utf8::floor_boundary(text, kMaxShapedBytes));
}

constexpr std::string_view kEllipsis = "\u2026";

}  // namespace

struct TextRenderer::Impl {
  PangoContext* context = nullptr;
  // Widths of recently measured (font, text) pairs; cleared whole when it grows too big.
  std::unordered_map<std::string, double> widths;

  // The context comes from the default Cairo font map and is released in the destructor.
  Impl() {
    context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_font::configure_context(context);
  }
  ~Impl() { g_object_unref(context); }
};

TextRenderer::TextRenderer(std::string family)
    : family_(std::move(family)), impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;
TextRenderer::TextRenderer(TextRenderer&&) noexcept = default;
TextRenderer& TextRenderer::operator=(TextRenderer&&) noexcept = default;

void TextRenderer::set_text_scale(double scale) {
  scale_ = (std::isfinite(scale) && scale > 0.0) ? scale : 1.0;
  impl_->widths.clear();
}

TextStyle TextRenderer::style(float size) const {
  return TextStyle{.size = static_cast<float>(size * scale_)};
}

scene::Font TextRenderer::font_for(const TextStyle& style) const {
  // A size that is not finite or not positive is drawn at 1 pixel.
  float size = std::isfinite(style.size) && style.size > 0.0f ? style.size : 1.0f;
  return scene::Font{family_, size, pango_weight(style.weight), style.italic};
}

Size TextRenderer::measure(std::string_view text, const TextStyle& style) const {
  text = shaped_part(text);
  scene::Font font = font_for(style);
  // Height comes from the style alone, so the empty text still has a full line height.
  double height = style.line_pixels();
  if (text.empty()) return {0.0, height};
  std::string key;
  key.reserve(text.size() + 16);
  // The family is fixed per renderer and is left out of the key; size 14, weight 400, upright "ab"
  // gives "14.000000/400rab".
  key.append(std::to_string(font.size)).push_back('/');
  key.append(std::to_string(font.weight)).push_back(font.italic ? 'i' : 'r');
  key.append(text);
  if (auto it = impl_->widths.find(key); it != impl_->widths.end()) return {it->second, height};

  PangoLayout* layout = pango_font::make_layout(impl_->context, text, font);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  // Logical extents are in Pango units, hence the division by PANGO_SCALE.
  double width = static_cast<double>(logical.width) / PANGO_SCALE;
  constexpr std::size_t kCacheLimit = 8192;
  // At 8192 entries the whole cache is dropped, not a single entry.
  if (impl_->widths.size() >= kCacheLimit) impl_->widths.clear();
  impl_->widths.emplace(std::move(key), width);
  return {width, height};
}

std::string TextRenderer::elide_to_width(std::string_view text, const TextStyle& style,
                                         double max_width) const {
  if (measure(text, style).width <= max_width) return std::string(text);
  // A zero, negative or NaN width, or one too narrow for the ellipsis alone, answers the empty
  // text.
  if (!(max_width > 0.0) || measure(kEllipsis, style).width > max_width) return {};
  // The widest prefix (in characters) that still fits with the ellipsis.
  std::size_t lo = 0;
  // The search only counts characters of the shaped part, so a candidate never exceeds the cut.
  std::size_t hi = utf8::char_count(shaped_part(text));
  auto candidate = [&](std::size_t chars) {
    std::string s(text.substr(0, utf8::byte_offset(text, chars)));
    s.append(kEllipsis);
    return s;
  };
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo + 1) / 2;
    if (measure(candidate(mid), style).width <= max_width) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return candidate(lo);
}

void TextRenderer::draw(scene::Scene& scene, std::string_view text, const TextStyle& style,
                        const Color& color, const Affine& transform) const {
  text = shaped_part(text);
  if (text.empty()) return;
  // The line box height passed is size times line height, not the font's own metrics.
  scene.text(transform, std::string(text), font_for(style), style.line_pixels(), color);
}

}  // namespace zarn::ui::text_render
