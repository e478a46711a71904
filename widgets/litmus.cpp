#include "widgets/litmus.h"

namespace saltlab {

litmus::litmus(uint32_t color, double xpos) : paper(make<Container>()), _color(color & 0xFFFFFF), _xpos(xpos) {
  paper->graphics().beginFill(_color, 1);
  paper->graphics().drawRect(_xpos, 0, 100, 50);
  paper->graphics().endFill();
  addChild(paper);
  // Named for the paper it is, whatever colour it turns.
  if (_color == red) setAccessibleName("red litmus paper");
  else if (_color == blue) setAccessibleName("blue litmus paper");
  else setAccessibleName("litmus paper");
}

}  // namespace saltlab
