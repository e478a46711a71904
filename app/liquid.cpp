#include "app/liquid.h"

#include "assets/artwork.h"

namespace saltlab {

// TEMPORARY until the ripple effect lands: a still copy of the picture cut to
// the surface's size.
ContainerPtr makeLiquid(Clock&, const ContainerPtr& picture, double width, double height) {
  auto surface = make<Container>();
  surface->name = "liquid";
  surface->graphics().beginFill(0x000000, 1);
  surface->graphics().drawRect(0, 0, width, height);
  surface->graphics().endFill();
  auto copy = artwork(picture ? picture->name : "");
  copy->setBlendMode(BlendMode::Normal);
  surface->addChild(copy);
  return surface;
}

}  // namespace saltlab
