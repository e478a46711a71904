// Displacement map: each pixel shows the source pixel at
//   (x + (cx - 128) * scaleX / 256, y + (cy - 128) * scaleY / 256)
// where cx, cy are the chosen channels of the map at that pixel. A map value
// of 128 leaves a pixel where it is; outside the map nothing moves.
#pragma once

#include <cstdint>

#include "platform/surface/surface_filter.h"

namespace saltlab {

enum class Channel : uint32_t { Red = 1, Green = 2, Blue = 4, Alpha = 8 };

// What a pixel shows when its source position falls outside the area.
enum class DisplacementMode {
  Wrap,    // the position wraps around
  Clamp,   // the nearest edge pixel
  Ignore,  // the pixel is not moved
  Colour,  // the substitute colour and alpha
};

class DisplacementFilter : public SurfaceFilter {
 public:
  // `mapOrigin`: where the map's top left lies. On a surface it counts in
  // pixels from the filtered rectangle's top left; in an object's filter
  // list it is a point of the object's own space, and scales and distances
  // are in the object's units.
  DisplacementFilter(SurfacePtr map, Point mapOrigin, Channel xChannel, Channel yChannel, double scaleX,
                     double scaleY, DisplacementMode mode = DisplacementMode::Wrap, uint32_t colour = 0,
                     double alpha = 0);

  const SurfacePtr& map() const { return map_; }
  void setMap(SurfacePtr map) { map_ = std::move(map); revised(); }
  Point mapOrigin() const { return origin_; }
  void setMapOrigin(Point p) { origin_ = p; revised(); }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  DisplacementMode mode() const { return mode_; }

  void applySurface(const BitmapSurface& source, const IntRect& rect, BitmapSurface& target, int dx,
                    int dy) const override;
  void applyToLayer(BitmapSurface& layer, const FilterSpace& space) const override;
  // Pixels may move by up to half the scale: the layer keeps room for them.
  double padding() const override;
  // Outside the map nothing moves: beyond what is drawn, only the map's part
  // within the padding can receive a moved pixel.
  Rect reach(const Rect& drawn) const override;
  // The map is redrawn in place: its version counts too.
  uint64_t fingerprint() const override;

 protected:
  void filterBlock(std::vector<uint32_t>& px, int w, int h, const FilterSpace& space) const override;
  // `out` starts as a copy of `src` (w x h pixels, rows packed).
  void displace(const uint32_t* src, uint32_t* out, int w, int h, const FilterSpace& space) const;
  SurfacePtr map_;
  Point origin_;
  Channel xChannel_, yChannel_;
  double scaleX_, scaleY_;
  DisplacementMode mode_;
  uint32_t colour_;
  double alpha_;
};

}  // namespace saltlab
