#include "effects/rect.h"

namespace saltlab {

rect::rect(double width, double height, uint32_t colour) {
  waterball = make<Container>();
  conv = std::make_shared<ConvolutionFilter>(std::array<double, 9>{0.5, 1, 0.5, 1, 0, 1, 0.5, 1, 0.5}, 3);
  waterlook = std::make_shared<ColorMatrixFilter>(std::array<double, 20>{
      1, 1, 1, 1, 1,  //
      0, 1, 0, 1, 0,  //
      1, 1, 1, 1, 1,  //
      // Alpha strengthened: the drop's gradient is at most half opaque, which
      // left grey smears instead of bright white specks.
      0, 0, 0, 2.5, 1});
  GradientFill g;
  g.type = GradientType::Radial;
  g.colors = {colour & 0xFFFFFF, 0x0000FF};
  g.alphas = {0.5, 0.1};
  g.ratios = {255, 128};
  g.matrix = gradientBox(20, 20, 0, 0, 0);
  waterball->graphics().beginGradientFill(g);
  waterball->graphics().drawRect(0, 0, width, height);
  waterball->graphics().endFill();
  waterball->setFilters({conv, waterlook});
  addChild(waterball);
}

void rect::destroyrect() {
  if (!conv && !waterlook) return;
  waterball->setFilters({});
  conv.reset();
  waterlook.reset();
}

}  // namespace saltlab
