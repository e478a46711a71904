// A bitmap surface: a rectangle of pixels owned by the program. Pixels are
// stored premultiplied ARGB32, row-major, one uint32_t each (0xAARRGGBB with
// the colour channels already multiplied by alpha), in an Image whose rows
// follow each other with no gap. Accessors that take or
// return colours use unpremultiplied ARGB, as the pages think of colour.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/surface/image.h"

namespace saltlab {

// Counts every change to anything that can be shown (objects and surfaces),
// so a window can skip frames in which nothing changed.
uint64_t sceneVersion();
void noteSceneChange();
// A number never handed out before in this process: versions of objects,
// surfaces and filters are drawn from it, so equal versions mean the same
// picture even where a freed object's memory is reused.
uint64_t nextSerial();

class DisplayObject;
class SurfaceFilter;
enum class BlendMode;

struct IntRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  // Inline: the renderer asks this of every step for every piece it draws.
  IntRect intersected(const IntRect& o) const {
    const int l = std::max(x, o.x), t = std::max(y, o.y);
    const int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  // Whether `inner` lies wholly inside (never inside an empty rectangle).
  bool contains(const IntRect& inner) const {
    return !empty() && inner.x >= x && inner.y >= y && inner.right() <= right() && inner.bottom() <= bottom();
  }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

uint32_t premultiply(uint32_t argb);
uint32_t unpremultiply(uint32_t pargb);

class BitmapSurface {
 public:
  // An opaque surface ignores the alpha of `fill` and of everything drawn into it.
  BitmapSurface(int width, int height, bool transparent = true, uint32_t fill = 0xFFFFFFFF);
  // A copy is a surface of its own, with a version of its own.
  BitmapSurface(const BitmapSurface& o);
  BitmapSurface& operator=(const BitmapSurface& o);
  BitmapSurface(BitmapSurface&& o) noexcept;
  BitmapSurface& operator=(BitmapSurface&& o) noexcept;

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  IntRect rect() const { return {0, 0, width_, height_}; }

  // Frees the pixels; the surface is then 0 x 0 and every operation on it does nothing.
  void dispose();
  bool disposed() const { return disposed_; }

  uint32_t* data() { return reinterpret_cast<uint32_t*>(pixels_.bits()); }
  const uint32_t* data() const { return reinterpret_cast<const uint32_t*>(pixels_.bits()); }
  uint32_t* row(int y) { return data() + static_cast<size_t>(y) * width_; }
  const uint32_t* row(int y) const { return data() + static_cast<size_t>(y) * width_; }
  // The pixels as a picture (sharing them: it keeps them while it lasts).
  const Image& image() const { return pixels_; }

  // Unpremultiplied ARGB; 0 outside the surface.
  uint32_t getPixel32(int x, int y) const;
  // RGB only (alpha dropped).
  uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
  void setPixel32(int x, int y, uint32_t argb);
  void fillRect(const IntRect& r, uint32_t argb);
  void fill(uint32_t argb) { fillRect(rect(), argb); }

  // Draws a display object (its subtree, its own placement not applied)
  // through `matrix` and `colour`, composited with `blend`, limited to `clip`.
  void draw(const DisplayObject& source, const Matrix& matrix, const ColorTransform& colour,
            BlendMode blend, const IntRect* clip = nullptr, bool smoothing = false);
  void draw(const DisplayObject& source, const Matrix& matrix = {}, const ColorTransform& colour = {});
  // The same with a surface as the source, one pixel per unit. Axis-aligned
  // draws with normal or subtract blending run in a direct loop.
  void draw(const BitmapSurface& source, const Matrix& matrix, const ColorTransform& colour,
            BlendMode blend, const IntRect* clip = nullptr, bool smoothing = false);
  void draw(const BitmapSurface& source, const Matrix& matrix = {}, const ColorTransform& colour = {});

  // Filters `sourceRect` of `source` into this surface with its top left at
  // (destX, destY). The source may be this surface.
  void applyFilter(const BitmapSurface& source, const IntRect& sourceRect, int destX, int destY,
                   const SurfaceFilter& filter);
  // Moves the pixels by (dx, dy); what is uncovered keeps its old pixels.
  void scroll(int dx, int dy);
  std::shared_ptr<BitmapSurface> clone() const;
  // Copies `sourceRect` of `source` to (destX, destY); with `mergeAlpha` the
  // source is laid over what is there, else it replaces it.
  void copyPixels(const BitmapSurface& source, const IntRect& sourceRect, int destX, int destY,
                  bool mergeAlpha = false);

  // The smallest rectangle holding every pixel that is not fully clear (the
  // whole surface when it is opaque; empty when nothing is drawn), worked
  // out again only after a change. Renderers need not draw beyond it.
  IntRect drawnRect() const;

  // Bumped by every change, so that whoever caches a picture of the surface
  // knows when to refresh it. Writers through data() call touch() themselves.
  uint64_t version() const { return version_; }
  void touch() {
    version_ = nextSerial();
    noteSceneChange();
  }

 private:
  int width_, height_;
  bool transparent_;
  bool disposed_ = false;
  uint64_t version_ = nextSerial();
  Image pixels_;
  mutable uint64_t drawnVersion_ = 0;
  mutable IntRect drawn_;
};

using SurfacePtr = std::shared_ptr<BitmapSurface>;

}  // namespace saltlab
