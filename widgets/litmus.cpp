/*
 * Draws the strip in its starting colour; each later change of colour tints it, renames it and
 * announces it.
 */
#include "widgets/litmus.h"

#include "platform/display/stage.h"
#include "widgets/colour_names.h"

namespace saltlab {

litmus::litmus(uint32_t color, double xpos)
    : paper(make<Container>()), _color(color & 0xFFFFFF), _xpos(xpos), shown_(_color) {
  paper->graphics().beginFill(_color, 1);
  paper->graphics().drawRect(_xpos, 0, 100, 50);
  paper->graphics().endFill();
  addChild(paper);
  // Named for the paper it is, whatever colour it turns.
  if (_color == red) setAccessibleName("red litmus paper");
  else if (_color == blue) setAccessibleName("blue litmus paper");
  else setAccessibleName("litmus paper");
}

void litmus::turn(uint32_t rgb) {
  rgb &= 0xFFFFFF;
  if (rgb == shown_) return;
  // Kept from the first turn, so a second one replaces the "turned" suffix instead of adding
  // another.
  if (paperName_.empty()) paperName_ = accessibleName();
  shown_ = rgb;
  tint(rgb);
  std::string colour(colourName(rgb));
  setAccessibleName(paperName_ + ", turned " + colour);
  // Without a Stage at the root the paper still turns, unannounced.
  if (auto* stage = dynamic_cast<Stage*>(root())) stage->announce(paperName_ + " turned " + colour);
}

}  // namespace saltlab
