// Filters: pixel operations applied to a rendered object (its filter list) or
// from one bitmap surface onto another.
#pragma once

#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/surface/surface.h"

namespace saltlab {

// Where a layer's pixels lie in the filtered object's own space: pixel (px, py)
// covers the point origin + (px, py) / scale. Filters that read a map or use
// distances in stage units convert through this.
struct FilterSpace {
  double scale = 1;
  Point origin;
};

class Filter {
 public:
  virtual ~Filter() = default;
  // Filters `layer` in place. The layer holds the object's rendered subtree,
  // premultiplied, with `padding()` units of clear margin around what is drawn.
  virtual void applyToLayer(BitmapSurface& layer, const FilterSpace& space) const = 0;
  // How far beyond the drawn area (in the object's units) the filter may paint.
  virtual double padding() const { return 0; }
  // Where, in the object's units, the filtered layer can hold anything when
  // what goes in lies within `drawn`: by default `drawn` and the padding.
  virtual Rect reach(const Rect& drawn) const { return drawn.adjusted(padding()); }
  // Equal fingerprints give equal results on equal layers, so a layer need
  // not be filtered again. Changes to the filter's settings renew it.
  virtual uint64_t fingerprint() const { return revision_; }

 protected:
  void revised() { revision_ = nextSerial(); }

 private:
  uint64_t revision_ = nextSerial();
};

using FilterPtr = std::shared_ptr<const Filter>;
using FilterList = std::vector<FilterPtr>;

}  // namespace saltlab
