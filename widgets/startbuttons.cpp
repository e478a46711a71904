#include "widgets/startbuttons.h"

namespace saltlab {

namespace {

// A soft shadow under the button, so it stands off the start background.
void shadow(Container& c, double w, double h, double radius) {
  c.graphics().beginFill(0x000000, 0.28);
  c.graphics().drawRoundRect(1, 3, w, h, radius * 2);
  c.graphics().endFill();
}

// A conical flask, in white: the lessons' mark.
std::shared_ptr<Shape> flaskIcon() {
  auto s = make<Shape>();
  auto& g = s->graphics();
  g.beginFill(0xFFFFFF, 0.95);
  g.moveTo(9, 0);
  g.lineTo(17, 0);
  g.lineTo(17, 2);
  g.lineTo(16, 2);
  g.lineTo(16, 9);
  g.lineTo(25, 24);
  g.curveTo(26.5, 27, 23, 27);
  g.lineTo(3, 27);
  g.curveTo(-0.5, 27, 1, 24);
  g.lineTo(10, 9);
  g.lineTo(10, 2);
  g.lineTo(9, 2);
  g.lineTo(9, 0);
  g.endFill();
  // The solution in it.
  g.beginFill(0x66BB6A, 1);
  g.moveTo(6.2, 18);
  g.lineTo(19.8, 18);
  g.lineTo(23.2, 23.8);
  g.curveTo(24, 25.3, 22.4, 25.3);
  g.lineTo(3.6, 25.3);
  g.curveTo(2, 25.3, 2.8, 23.8);
  g.lineTo(6.2, 18);
  g.endFill();
  return s;
}

// A video camera, in white.
std::shared_ptr<Shape> cameraIcon() {
  auto s = make<Shape>();
  auto& g = s->graphics();
  g.beginFill(0xFFFFFF, 0.95);
  g.drawRoundRect(0, 0, 12, 10, 4);
  g.moveTo(12.5, 3.5);
  g.lineTo(17, 0.5);
  g.lineTo(17, 9.5);
  g.lineTo(12.5, 6.5);
  g.lineTo(12.5, 3.5);
  g.endFill();
  return s;
}

}  // namespace

// A push button with a soft shadow and a white icon beside its caption.
static std::shared_ptr<PushButton> pictureButton(Container& holder, const std::string& caption, double w, double h,
                                                 const PushButton::Look& look, std::shared_ptr<Shape> icon,
                                                 Point iconAt) {
  shadow(holder, w, h, look.radius);
  auto button = make<PushButton>(caption, w, h, look);
  icon->setPosition(iconAt.x, iconAt.y);
  button->addChild(icon);
  holder.addChild(button);
  holder.setHandCursor(true);
  return button;
}

lessonbutton::lessonbutton() {
  PushButton::Look look{.face = 0x1B5E20, .faceTop = 0x2E7D32, .edge = 0x0F3D14, .text = 0xFFFFFF,
                        .radius = 8, .fontSize = 18, .bold = true};
  button = pictureButton(*this, "Enter the lessons", 306, 44, look, flaskIcon(), {24, 8.5});
}

zoomclass::zoomclass() {
  PushButton::Look look{.face = 0x0D47A1, .faceTop = 0x1565C0, .edge = 0x0A3577, .text = 0xFFFFFF,
                        .radius = 6, .fontSize = 13, .bold = true};
  button = pictureButton(*this, "Video meeting", 170, 30, look, cameraIcon(), {10, 10});
}

}  // namespace saltlab
