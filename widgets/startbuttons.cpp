#include "widgets/startbuttons.h"

namespace saltlab {

lessonbutton::lessonbutton() {
  PushButton::Look look;
  look.face = 0x2E7D32;
  look.faceTop = 0x66BB6A;
  look.edge = 0x1B5E20;
  look.text = 0xFFFFFF;
  look.radius = 8;
  look.fontSize = 18;
  look.bold = true;
  button = make<PushButton>("Enter the lessons", 306, 44, look);
  addChild(button);
  setHandCursor(true);
}

zoomclass::zoomclass() {
  PushButton::Look look;
  look.face = 0x1565C0;
  look.faceTop = 0x64B5F6;
  look.edge = 0x0D47A1;
  look.text = 0xFFFFFF;
  look.radius = 6;
  look.fontSize = 13;
  look.bold = true;
  button = make<PushButton>("Video meeting", 130, 30, look);
  addChild(button);
  setHandCursor(true);
}

}  // namespace saltlab
