/*
 * Renders scenes into in-memory Cairo ARGB32 surfaces, copies their pixels into Image values, and
 * encodes and decodes PNG through Cairo's stream callbacks. render_with and encode_png check the
 * size against kMaxImageSide and kMaxImagePixels before creating a surface, and each surface is
 * destroyed after its pixels are copied. render and render_resilient share render_with and differ
 * only in the replay mode and in whether a failed replay still yields its image.
 */
#include "runtime/ui/offscreen.h"

#include <cairo.h>

#include <cstring>

#include <fmt/format.h>

#include "runtime/ui/scene_cairo.h"

namespace zarn::ui::offscreen {
namespace {

// Takes a rendered surface's pixels into an Image.
Image take_pixels(cairo_surface_t* surface) {
  // The flush makes pending drawing reach the pixel memory before the copy, which keeps Cairo's
  // stride, row padding included.
  cairo_surface_flush(surface);
  auto width = static_cast<std::uint32_t>(cairo_image_surface_get_width(surface));
  auto height = static_cast<std::uint32_t>(cairo_image_surface_get_height(surface));
  auto stride = static_cast<std::uint32_t>(cairo_image_surface_get_stride(surface));
  const unsigned char* src = cairo_image_surface_get_data(surface);
  // Copies stride times height bytes; if the surface has no data the buffer stays zero-filled.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(stride) * height);
  if (src != nullptr && !data.empty()) std::memcpy(data.data(), src, data.size());
  return Image(width, height, stride, std::move(data));
}

struct PngReader {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

cairo_status_t read_png_chunk(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // Fails the read rather than returning a short chunk when fewer than length bytes remain; offset
  // grows only by chunks that fitted, so the subtraction cannot wrap.
  if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t write_png_chunk(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  // Appends each chunk, so out holds the whole PNG once the write has finished.
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Rgba8 Image::pixel(std::uint32_t x, std::uint32_t y) const {
  if (x >= width_ || y >= height_) return {};
  std::uint32_t argb;
  // Rows are stride bytes apart and pixels 4 bytes wide; the word is read in native order, as
  // Cairo stores ARGB32, so alpha is the top byte.
  std::memcpy(&argb, data_.data() + static_cast<std::size_t>(y) * stride_ + x * 4u, 4);
  std::uint8_t a = argb >> 24;
  // A fully transparent pixel carries no colour, and returning here also avoids dividing by zero
  // alpha.
  if (a == 0) return {};
  auto unpremultiply = [a](std::uint32_t c) {
    // Divides out the premultiplication with rounding: premultiplied red 64 at alpha 128 gives
    // (64*255 + 64)/128 = 128.
    return static_cast<std::uint8_t>((c * 255u + a / 2u) / a);
  };
  return {unpremultiply((argb >> 16) & 0xFF), unpremultiply((argb >> 8) & 0xFF),
          unpremultiply(argb & 0xFF), a};
}

std::expected<void, std::string> check_image_size(std::uint32_t width, std::uint32_t height) {
  // The product is taken in 64 bits so it cannot wrap; 16384x16384 is 268,435,456 pixels, above
  // kMaxImagePixels (67,108,864), so both sides at the maximum are refused.
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<std::uint64_t>(width) * height > kMaxImagePixels) {
    return std::unexpected(fmt::format("image size {}x{} is outside 1x1 to {}x{}", width, height,
                                       kMaxImageSide, kMaxImageSide));
  }
  return {};
}

std::expected<Image, std::string> OffscreenRenderer::render(const scene::Scene& scene) const {
  return render_with(scene, true);
}

std::expected<Image, std::string> OffscreenRenderer::render_resilient(
    const scene::Scene& scene) const {
  return render_with(scene, false);
}

std::expected<Image, std::string> OffscreenRenderer::render_with(const scene::Scene& scene,
                                                                 bool strict) const {
  // Checked before the surface exists, so a refused size takes no memory and the int casts below
  // stay in range.
  if (auto ok = check_image_size(width_, height_); !ok) return std::unexpected(ok.error());
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(width_), static_cast<int>(height_));
  // Cairo answers a failed creation with an error surface, which still has to be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    std::string message = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return std::unexpected(fmt::format("cairo: {}", message));
  }
  cairo_t* cr = cairo_create(surface);
  auto replayed = scene::replay(scene, cr, Affine::identity(),
                                strict ? scene::ReplayMode::Strict : scene::ReplayMode::Resilient);
  // The context is released before the pixels are read, and take_pixels flushes the surface.
  cairo_destroy(cr);
  std::expected<Image, std::string> result;
  // In resilient mode the image is kept even when the replay reported an error; in strict mode the
  // error takes its place.
  if (replayed || !strict) {
    result = take_pixels(surface);
  } else {
    result = std::unexpected(replayed.error());
  }
  cairo_surface_destroy(surface);
  return result;
}

std::expected<std::vector<std::uint8_t>, std::string> OffscreenRenderer::encode_png(
    const Image& image) {
  if (auto ok = check_image_size(image.width(), image.height()); !ok) {
    return std::unexpected(ok.error());
  }
  // The stride must hold a full row of 4-byte pixels and the buffer every row, because the surface
  // reads stride times height bytes from it.
  if (image.stride() < image.width() * 4u ||
      image.data().size() < static_cast<std::size_t>(image.stride()) * image.height()) {
    return std::unexpected(std::string("image pixels are shorter than its size"));
  }
  // Cairo writes from its own surface, so wrap the pixels without copying them.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(image.data().data()), CAIRO_FORMAT_ARGB32,
      static_cast<int>(image.width()), static_cast<int>(image.height()),
      static_cast<int>(image.stride()));
  std::vector<std::uint8_t> out;
  // The surface only borrows image's bytes and is destroyed right after the write.
  cairo_status_t status = cairo_surface_write_to_png_stream(surface, write_png_chunk, &out);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    return std::unexpected(fmt::format("png encoding: {}", cairo_status_to_string(status)));
  }
  return out;
}

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  PngReader reader{bytes};
  // Pulls the PNG from the start of bytes through read_png_chunk, so truncated input fails a chunk
  // read and with it the decode.
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read_png_chunk, &reader);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    std::string message = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return std::unexpected(fmt::format("png decoding: {}", message));
  }
  // The pixels are copied out before the surface is destroyed.
  Image image = take_pixels(surface);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace zarn::ui::offscreen
