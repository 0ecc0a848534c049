#pragma once
// A 2-D display list. Drawing code records fills, strokes, text and clip layers; a backend
// replays the list later (onto Cairo, see scene_cairo.h), so drawing needs no display.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "runtime/ui/color.h"
#include "runtime/ui/geometry.h"

namespace zarn::ui::scene {

// A polyline or polygon path for shapes the three primitives do not cover.
struct Path {
  std::vector<Point> points;
  bool closed = false;
  friend bool operator==(const Path&, const Path&) = default;
};

using Shape = std::variant<Rect, RoundedRect, Line, Path>;

enum class Join : std::uint8_t { Miter, Round, Bevel };
enum class Cap : std::uint8_t { Butt, Round, Square };

struct Stroke {
  double width = 1.0;
  Join join = Join::Round;
  Cap cap = Cap::Round;
  double miter_limit = 4.0;
  std::vector<double> dashes;  // alternating on and off lengths; empty draws a solid line
  double dash_offset = 0.0;

  static Stroke solid(double width) { return Stroke{.width = width}; }
  Stroke with_caps(Cap c) const {
    Stroke s = *this;
    s.cap = c;
    return s;
  }
  Stroke with_dashes(std::vector<double> pattern, double offset = 0.0) const {
    Stroke s = *this;
    s.dashes = std::move(pattern);
    s.dash_offset = offset;
    return s;
  }
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// Only source-over composition is used by the toolkit's layers.
enum class Blend : std::uint8_t { Normal };

struct Font {
  std::string family;
  float size = 14.0f;  // pixel size, text scale already applied
  std::uint16_t weight = 400;
  bool italic = false;
  friend bool operator==(const Font&, const Font&) = default;
};

struct FillCmd {
  Affine transform;
  Shape shape;
  Color color;
};
struct StrokeCmd {
  Affine transform;
  Stroke style;
  Shape shape;
  Color color;
};
// The text's line box starts at the transform's origin; `line_height` is in pixels.
struct TextCmd {
  Affine transform;
  std::string text;
  Font font;
  double line_height = 0.0;
  Color color;
};
// Everything until the matching pop is clipped to `clip` and composited with `alpha`.
struct PushLayerCmd {
  Blend blend = Blend::Normal;
  double alpha = 1.0;
  Affine transform;
  Shape clip;
};
struct PopLayerCmd {};

using Command = std::variant<FillCmd, StrokeCmd, TextCmd, PushLayerCmd, PopLayerCmd>;

class Scene {
 public:
  void fill(const Affine& transform, const Shape& shape, const Color& color);
  void stroke(const Stroke& style, const Affine& transform, const Shape& shape, const Color& color);
  void text(const Affine& transform, std::string text, Font font, double line_height,
            const Color& color);
  void push_layer(Blend blend, double alpha, const Affine& transform, const Shape& clip);
  void pop_layer();
  // Appends another scene's commands, each composed with `transform`.
  void append(const Scene& other, const Affine& transform);
  void reset() { commands_.clear(); }

  const std::vector<Command>& commands() const { return commands_; }
  bool empty() const { return commands_.empty(); }
  // Layers pushed and not yet popped; a well-formed frame ends at 0.
  int open_layers() const;

 private:
  std::vector<Command> commands_;
};

}  // namespace zarn::ui::scene
