#pragma once
// Rendering scenes into memory and encoding them as PNG, with no display involved.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "runtime/ui/color.h"
#include "runtime/ui/scene.h"

namespace zarn::ui::offscreen {

// Largest side and pixel count an image may have; larger requests are refused before any
// memory is taken.
inline constexpr std::uint32_t kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// Premultiplied native-endian ARGB32 pixels, as Cairo keeps them.
class Image {
 public:
  Image() = default;
  Image(std::uint32_t width, std::uint32_t height, std::uint32_t stride,
        std::vector<std::uint8_t> data)
      : width_(width), height_(height), stride_(stride), data_(std::move(data)) {}
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint32_t stride() const { return stride_; }
  std::span<const std::uint8_t> data() const { return data_; }
  // The straight colour of one pixel; out-of-range coordinates read as transparent.
  Rgba8 pixel(std::uint32_t x, std::uint32_t y) const;

 private:
  std::uint32_t width_ = 0, height_ = 0, stride_ = 0;
  std::vector<std::uint8_t> data_;
};

std::expected<void, std::string> check_image_size(std::uint32_t width, std::uint32_t height);

class OffscreenRenderer {
 public:
  OffscreenRenderer(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // Renders over a transparent ground; a malformed scene (unbalanced layers) is an error.
  std::expected<Image, std::string> render(const scene::Scene& scene) const;
  // Renders whatever can be rendered: stray pops are skipped and open layers closed.
  // Only an impossible image size is an error.
  std::expected<Image, std::string> render_resilient(const scene::Scene& scene) const;

  static std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image);

 private:
  std::expected<Image, std::string> render_with(const scene::Scene& scene, bool strict) const;
  std::uint32_t width_;
  std::uint32_t height_;
};

// Decodes a PNG held in memory (used to check what encode_png wrote).
std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace zarn::ui::offscreen
