// A picture in memory, the one pixel buffer of the renderer: the frame, the
// pictures of leaves, layers and glyphs, and the steps a frame is laid from.
// width x height pixels, 0xAARRGGBB premultiplied by alpha (or, opaque,
// 0xFFRRGGBB, whose alpha byte is not read), rows `stride` bytes apart (each
// starting on 16 bytes, in pictures it makes). Copies share the pixels: a
// picture is drawn once and then only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>


namespace saltlab {

class BitmapSurface;
struct IntRect;

class Image {
 public:
  enum class Format : uint8_t { Premultiplied, Opaque };
  // Rows on 16 bytes, or one straight after another.
  enum class Rows : uint8_t { Aligned, Packed };

  Image() = default;
  // Every pixel 0. Large pictures start on a page (a copy between two
  // buffers at the same offset within their pages runs many times slower).
  Image(int width, int height, Format format = Format::Premultiplied, Rows rows = Rows::Aligned);
  Image(const Image&) = default;
  Image& operator=(const Image&) = default;
  // A moved-from picture is null.
  Image(Image&& o) noexcept { *this = std::move(o); }
  Image& operator=(Image&& o) noexcept;
  // Pixels of its own, laid out alike.
  Image copy() const;
  // Over pixels held elsewhere, kept alive by `owner` where given.
  static Image over(void* pixels, int width, int height, std::ptrdiff_t stride, Format format,
                    std::shared_ptr<const void> owner = {});
  static Image over(BitmapSurface& s);
  static Image over(const BitmapSurface& s) { return over(const_cast<BitmapSurface&>(s)); }

  bool null() const { return !bits_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::ptrdiff_t stride() const { return stride_; }
  Format format() const { return format_; }
  bool opaque() const { return format_ == Format::Opaque; }
  IntRect rect() const;

  uint8_t* bits() { return bits_; }
  const uint8_t* bits() const { return bits_; }
  uint32_t* row(int y) { return reinterpret_cast<uint32_t*>(bits_ + y * stride_); }
  const uint32_t* row(int y) const { return reinterpret_cast<const uint32_t*>(bits_ + y * stride_); }

  // `r` (inside the picture) as a picture of its own over the same pixels.
  Image part(const IntRect& r) const;
  void fill(uint32_t pixel);

 private:
  uint8_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  std::ptrdiff_t stride_ = 0;
  Format format_ = Format::Premultiplied;
  std::shared_ptr<const void> owner_;
};

}  // namespace saltlab
