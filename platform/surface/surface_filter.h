// A filter that also runs from one bitmap surface onto another at one pixel
// per unit (besides filtering an object's rendered layer).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface/filter.h"

namespace saltlab {

class SurfaceFilter : public Filter {
 public:
  // Filters `rect` of `source` into `target` with its top left at (dx, dy).
  // `source` and `target` may be the same surface.
  virtual void applySurface(const BitmapSurface& source, const IntRect& rect, BitmapSurface& target, int dx,
                            int dy) const;

 protected:
  // Filters a block of premultiplied pixels in place, one pixel per unit;
  // `origin` is where the block's top left lies (in the source's units).
  virtual void filterBlock(std::vector<uint32_t>& px, int w, int h, const FilterSpace& space) const = 0;

 public:
  // The default layer filtering runs filterBlock over the whole layer.
  void applyToLayer(BitmapSurface& layer, const FilterSpace& space) const override;
};

// Pixels of `rect` (cut to the surface) of a surface, row by row.
std::vector<uint32_t> copyBlock(const BitmapSurface& s, const IntRect& rect);
void copyBlockInto(const BitmapSurface& s, const IntRect& rect, std::vector<uint32_t>& px);

// Lets go of a scratch buffer that grew big (beyond what frame steps need).
template <class T>
void trimScratch(std::vector<T>& v) {
  if (v.capacity() * sizeof(T) > (4u << 20)) std::vector<T>().swap(v);
}
// Writes a w x h block into `target` at (dx, dy), cut to the target; an
// opaque target keeps its alpha at full.
void storeBlock(const std::vector<uint32_t>& px, int w, int h, BitmapSurface& target, int dx, int dy);

}  // namespace saltlab
