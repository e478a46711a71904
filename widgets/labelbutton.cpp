#include "widgets/labelbutton.h"

#include "widgets/contrast.h"

namespace saltlab {

labelbutton::labelbutton(const std::string& caption, uint32_t boxColor) {
  buttonformat.font = "verdana";
  // Black reads on the light boxes, white on the dark blue and red ones.
  buttonformat.color = captionColourOn(boxColor & 0xFFFFFF);
  buttonlabel = makeTextField(buttonformat);
  addChild(buttonlabel);
  setlabel(caption);
  // Drawn last, so that its width follows the caption.
  graphics().beginFill(boxColor & 0xFFFFFF, 1);
  graphics().drawRect(0, 0, buttonlabel->width(), 20);
  graphics().endFill();
}

void labelbutton::setlabel(const std::string& text) { buttonlabel->setText(text); }

}  // namespace saltlab
