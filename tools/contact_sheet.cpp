// contact_sheet: every artwork symbol with its name on one picture, for
// review, and a second picture of the symbols put together the way the pages
// use them (tubes with their salts, burner under the flame box, liquid boxes).
//
//   contact_sheet DIR [NAME...]   writes DIR/artwork_1x.png, DIR/artwork_3x.png
//                                 (all symbols, or only the NAMEs) and
//                                 DIR/artwork_fit_3x.png
//   contact_sheet --boxes         prints every symbol's box (x y w h)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/artwork.h"
#include "platform/clock.h"
#include "platform/testing/headless.h"
#include "platform/display/stage.h"
#include "platform/text/text.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

TextFieldPtr label(const std::string& s, double size = 10, uint32_t color = 0x17263D) {
  auto t = makeTextField({.font = "arial", .size = size, .color = color, .bold = true, .italic = false});
  t->setText(s);
  return t;
}

std::shared_ptr<Shape> outline(Rect r, uint32_t color) {
  auto s = make<Shape>();
  s->graphics().lineStyle(0.5, color);
  s->graphics().drawRect(r.x, r.y, r.width, r.height);
  return s;
}

double sheetWidth = 1280;

// Lays every symbol out in rows; big ones are shown smaller (the scale is
// written under them).
double layoutSheet(Container& sheet, const std::vector<std::string>& names) {
  double x = 10, y = 10, rowH = 0;
  for (auto& name : names) {
    auto a = artwork(name);
    Rect b = a->bounds(a.get());
    double f = std::min({1.0, 460 / std::max(b.width, 1.0), 230 / std::max(b.height, 1.0)});
    double w = std::max(b.width * f, 90.0), h = b.height * f + 28;
    if (x + w > sheetWidth - 10) { x = 10; y += rowH + 14; rowH = 0; }
    auto cell = make<Container>();
    cell->graphics().beginFill(0xF3F6F9);
    cell->graphics().lineStyle(1, 0xC9D3DC);
    cell->graphics().drawRect(-4, -4, w + 8, h + 4);
    cell->graphics().endFill();
    a->setScale(f);
    a->setX(-b.x * f);
    a->setY(-b.y * f);
    cell->addChild(a);
    char info[96];
    std::snprintf(info, sizeof info, "%s  %gx%g%s", name.c_str(), b.width, b.height, f < 1 ? " (shown smaller)" : "");
    auto t = label(info, 9);
    t->setY(b.height * f + 4);
    cell->addChild(t);
    cell->setX(x);
    cell->setY(y);
    sheet.addChild(cell);
    x += w + 16;
    rowH = std::max(rowH, h);
  }
  return y + rowH + 14;
}

void put(Container& scene, const std::string& name, double x, double y, double s = 1) {
  auto a = artwork(name);
  a->setX(x);
  a->setY(y);
  a->setScale(s);
  scene.addChild(a);
}

// The heating bench: each tube with the salt at the offset, scale and blend
// the pages use, fresh and in its final tint.
void fitScene(Container& scene) {
  struct Held { const char* salt; double x, y, s; bool multiply; int64_t tint; };  // tint < 0: none
  const Held held[] = {
      {"znco", 5, 95, 0.4, true, 0xFFFF00}, {"cuco", 3, 95, 0.3, true, 0x000000}, {"nhco", 3, 95, 0.3, true, -1},
      {"cuno", 3, 90, 0.3, true, 0x000000}, {"pbno", 3, 90, 1, true, 0xFF0000}, {"znco", 3, 93, 0.4, true, 0xCCCCCC},
      {"cuno", 3, 90, 0.3, true, 0xFFFFFF}, {"znco", 3, 90, 0.4, false, 0xFFFF00}, {"pbno", 3, 90, 1, false, 0x993300},
      {"nhco", 3, 90, 0.3, false, -1},
  };
  auto back = make<Shape>();
  back->graphics().beginFill(0xFFCCFF);
  back->graphics().drawRect(0, 0, 640, 400);
  scene.addChild(back);
  for (int row = 0; row < 2; ++row) {
    double x = 10;
    for (auto& h : held) {
      auto tube = artwork("beaker");
      tube->setX(x);
      tube->setY(10 + row * 140);
      auto salt = artwork(h.salt);
      salt->setX(h.x);
      salt->setY(h.y);
      salt->setScale(h.s);
      if (h.multiply) salt->setBlendMode(BlendMode::Multiply);
      if (row == 1 && h.tint >= 0) salt->tint(static_cast<uint32_t>(h.tint));
      tube->addChild(salt);
      scene.addChild(tube);
      x += 40;
    }
  }
  // Burner and flame box of the heating page, shifted into view.
  auto bench = make<Container>();
  bench->setX(-80);
  bench->setY(-130);
  put(*bench, "bunsen", 489, 262);
  auto flame = make<Shape>();
  flame->graphics().beginFill(0xFF8800, 0.6);
  flame->graphics().drawEllipse(500, 218, 15, 45);
  flame->graphics().endFill();
  bench->addChild(flame);
  bench->addChild(outline({500, 218, 40, 73}, 0xFF0000));
  put(*bench, "beaker", 492, 150);
  scene.addChild(bench);
  // Confirmation burner under its flame.
  auto confirm = make<Container>();
  confirm->setX(80);
  confirm->setY(-150);
  put(*confirm, "bunsenburner", 465, 280);
  auto f2 = make<Shape>();
  f2->graphics().beginFill(0xFF8800, 0.6);
  f2->graphics().drawEllipse(473, 238, 15, 45);
  f2->graphics().endFill();
  confirm->addChild(f2);
  scene.addChild(confirm);
  // Ion page slot: dropper, drop, beaker, 30 x 50 liquid box.
  auto ion = make<Container>();
  ion->setX(300);
  ion->setY(120);
  ion->graphics().beginFill(0x111111);
  ion->graphics().drawRect(-20, -10, 90, 170);
  put(*ion, "dropper", 109 - 100, 130 - 130);
  put(*ion, "beaker", 118 - 100, 200 - 130);
  auto liquid = outline({116 - 100, 275 - 130, 30, 50}, 0x00FFFF);
  ion->addChild(liquid);
  auto drop = make<Shape>();
  drop->graphics().beginFill(0xFFFFFF);
  drop->graphics().drawRect(133 - 100, 168 - 130, 4, 6);
  ion->addChild(drop);
  put(*ion, "brownsurface", 116 - 100, 274 - 130);
  scene.addChild(ion);
  // Nitrate test: the tube group tilted, the ring over it.
  auto tilt = make<Container>();
  tilt->setX(40);
  tilt->setY(150);
  auto groupC = make<Container>();
  groupC->setBlendMode(BlendMode::Multiply);
  put(*groupC, "beaker", 84, 158);
  groupC->addChild(outline({86, 227, 30, 50}, 0x0000FF));
  groupC->setX(400 - 300);
  groupC->setRotation(45);
  tilt->addChild(groupC);
  auto ring = artwork("brownring");
  ring->setX(305 - 300);
  ring->setY(217);
  ring->setBlendMode(BlendMode::Multiply);
  tilt->addChild(ring);
  tilt->setY(-60);
  scene.addChild(tilt);
  // Coloured solutions: black box, tube in add mode, 55 x 30 liquid.
  auto colours = make<Container>();
  colours->setX(-400);
  colours->setY(150);
  colours->graphics().beginFill(0x000000);
  colours->graphics().drawRect(508, 121, 60, 90);
  auto tt = artwork("testtube");
  tt->setX(519.55);
  tt->setY(151.95);
  tt->setBlendMode(BlendMode::Add);
  colours->addChild(tt);
  colours->addChild(outline({512.3, 172.65, 55, 30}, 0x00FF00));
  scene.addChild(colours);
  // Gas page: tube at scale 2 with the water shown itself, multiplied.
  auto gasp = make<Container>();
  gasp->setX(0);
  gasp->setY(0);
  put(*gasp, "testtube", 234 - 80, 200 - 10, 2);
  auto water = artwork("whitewater");
  water->setX(243 - 80);
  water->setY(230 - 10);
  water->setBlendMode(BlendMode::Multiply);
  gasp->addChild(water);
  gasp->addChild(outline({270 - 80 - 2, 255 - 10 - 2, 4, 4}, 0xFF0000));
  gasp->setX(420);
  gasp->setY(60);
  scene.addChild(gasp);
  // Equations as the pages squeeze them.
  const std::pair<const char*, double> squeezed[] = {{"coppernitrateeqn", 0.6}, {"zincaminecomplex", 0.5}, {"ironiioxidation", 0.6}};
  double ex = 4;
  for (auto [name, f] : squeezed) {
    auto e = artwork(name);
    e->setX(ex);
    e->setY(336);
    e->setScaleX(f);
    scene.addChild(e);
    ex += e->bounds(&scene).width + 6;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: contact_sheet DIR\n");
    return 2;
  }
  ensureToolkit();
  std::string dir = argv[1];
  if (dir == "--boxes") {
    for (auto& n : artworkNames()) {
      auto a = artwork(n);
      Rect b = a->bounds(a.get());
      std::printf("%-22s %8.2f %8.2f %8.2f %8.2f\n", n.c_str(), b.x, b.y, b.width, b.height);
    }
    return 0;
  }
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) names = artworkNames();
  else sheetWidth = 560;
  Clock clock;
  {
    Stage probe(clock, sheetWidth, 100);
    double height = layoutSheet(probe, names);
    Stage stage(clock, sheetWidth, height);
    stage.setBackgroundColor(0xFFFFFF);
    layoutSheet(stage, names);
    Driver d(stage);
    d.savePng(dir + "/artwork_1x.png", 1);
    d.savePng(dir + "/artwork_3x.png", 3);
  }
  {
    Stage stage(clock, 640, 400);
    stage.setBackgroundColor(0xFFFFFF);
    fitScene(stage);
    Driver d(stage);
    d.savePng(dir + "/artwork_fit_3x.png", 3);
  }
  return 0;
}
