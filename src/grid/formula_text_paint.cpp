/*
 * Splits a text into coloured character ranges and draws them left to right, advancing x by each
 * piece's measured width. Ranges are held as character indices and turned into byte offsets only
 * when sliced for drawing and measuring. The caret's x is measured inside the first range that
 * contains its index.
 */
#include "grid/formula_text_paint.h"

#include <algorithm>
#include <vector>

#include "formula/references.h"
#include "grid/reference_colors.h"
#include "runtime/text/utf8.h"

namespace quillo {

namespace {

// Characters [a, b) of the text, in one colour.
struct Segment {
  std::size_t a = 0;
  std::size_t b = 0;
  zarn::ui::Color color;
};

// Text without a leading "=" is one range in `color`, or no range when it is empty. For a formula,
// the gaps between references keep `color`, and each reference takes reference_color of its entry
// from distinct_strings. Example: "=A1+B2" with body references [0,2) and [3,5) gives [0,1) "=",
// [1,3) coloured, [3,4) "+" and [4,6) coloured.
std::vector<Segment> formula_segments(std::string_view text, std::size_t chars,
                                      const zarn::ui::Color& color) {
  std::vector<Segment> segments;
  if (!text.starts_with('=')) {
    if (chars > 0) segments.push_back({0, chars, color});
    return segments;
  }
  const std::vector<FormulaReference> refs = find_formula_references(text.substr(1));
  const std::vector<std::size_t> numbers = distinct_strings(refs);
  std::size_t p = 0;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    // Reference positions count from the body, one character after the "=".
    const std::size_t s = refs[i].start + 1, e = refs[i].end + 1;
    if (s > p) segments.push_back({p, s, color});
    segments.push_back({s, e, reference_color(numbers[i])});
    p = e;
  }
  if (p < chars) segments.push_back({p, chars, color});
  return segments;
}

}  // namespace

double draw_formula_text(zarn::ui::scene::Scene& scene, const zarn::ui::Affine& transform,
                         const zarn::ui::text_render::TextRenderer& renderer, std::string_view text,
                         const zarn::ui::Color& color, bool caret, std::size_t caret_index,
                         float font_size, double x, double y) {
  namespace utf8 = zarn::utf8;
  const std::size_t chars = utf8::char_count(text);
  // Characters [a, b) as bytes; a range past the end is empty.
  const auto slice = [&](std::size_t a, std::size_t b) {
    const std::size_t from = utf8::byte_offset(text, std::min(a, chars));
    const std::size_t to = utf8::byte_offset(text, std::min(std::max(a, b), chars));
    return text.substr(from, to - from);
  };
  double caret_x = x;
  bool caret_found = false;
  for (const Segment& segment : formula_segments(text, chars, color)) {
    const std::string_view piece = slice(segment.a, segment.b);
    // On a boundary shared by two ranges, the earlier range wins. The check comes before the
    // empty-piece skip, so an empty range can still place the caret. A caret index past the text
    // matches no range and leaves the result at the starting x.
    if (caret && !caret_found && segment.a <= caret_index && caret_index <= segment.b) {
      caret_x = x + renderer.measure_width(slice(segment.a, caret_index), font_size);
      caret_found = true;
    }
    if (piece.empty()) continue;
    renderer.draw_sized(scene, piece, segment.color, transform.pre_translate(x, y), font_size);
    x += renderer.measure_width(piece, font_size);
  }
  return caret_x;
}

}  // namespace quillo
