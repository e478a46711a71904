// saltlab_effects_demo: renders the animated effects on small demo stages
// and writes PNG pictures, for looking at them.
//
//   saltlab_effects_demo OUTDIR [FRAMES] [SCALE]
//
// For each demo (plume, flame, ripple, drops) it writes OUTDIR/NAME.png after
// FRAMES frames and OUTDIR/NAME_strip.png, eight pictures one frame apart
// from there, side by side.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "assets/artwork.h"
#include "effects/gas.h"
#include "effects/rect.h"
#include "effects/ripple.h"
#include "effects/superfire.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/render/render.h"
#include "platform/display/stage.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

// One effect to picture. The name becomes the stem of both output files, and main makes a stage of
// this size and background before it calls build.
struct Demo {
  std::string name;
  double width, height;
  uint32_t background;
  // Builds the scene; returns what must stay alive while it runs.
  std::function<std::shared_ptr<void>(Stage&, Clock&)> build;
};

ContainerPtr backdrop(double w, double h, uint32_t top, uint32_t bottom) {
  auto c = make<Container>();
  GradientFill g;
  g.colors = {top, bottom};
  g.alphas = {1, 1};
  g.ratios = {0, 255};
  // The quarter turn makes the gradient run from top to bottom instead of from left to right.
  g.matrix = gradientBox(w, h, M_PI / 2);
  c->graphics().beginGradientFill(g);
  c->graphics().drawRect(0, 0, w, h);
  return c;
}

// A coloured liquid with a few light streaks, so that the waves show.
ContainerPtr liquid(uint32_t colour) {
  auto c = make<Container>();
  GradientFill g;
  g.colors = {0xFFFFFF, colour, colour};
  g.alphas = {1, 1, 1};
  // The ratios go up to 255, so white fades into the colour over the first 90/255 of the height,
  // about 21 of 60 units, and the rest is plain.
  g.ratios = {0, 90, 255};
  g.matrix = gradientBox(60, 60, M_PI / 2);
  c->graphics().beginGradientFill(g);
  c->graphics().drawRect(0, 0, 60, 60);
  c->graphics().beginFill(0xFFFFFF, 0.6);
  // The streaks start at x 4, 13 and so on to 49, with tops stepping through 6, 18 and 30. The
  // lowest ones end at 30 + 30 = 60, exactly the bottom edge.
  for (int i = 0; i < 6; ++i) c->graphics().drawRect(4 + i * 9, 6 + (i % 3) * 12, 3, 30);
  return c;
}

std::vector<Demo> demos() {
  return {
      {"plume", 420, 200, 0x23283A,
       [](Stage& s, Clock& clock) {
         s.addChild(backdrop(420, 200, 0x1B2030, 0x3A4260));
         // The list is returned as a shared_ptr<void>, which still destroys it by its real type,
         // so main can hold any scene without knowing what is in it.
         auto keep = std::make_shared<std::vector<ObjectPtr>>();
         uint32_t colours[] = {0xFFFFFF, 0xFF9966, 0x66FF33};
         for (int i = 0; i < 3; ++i) {
           auto g = make<gas>(clock, colours[i]);
           // The plumes stand at x 0, 135 and 270, side by side across the 420 units of the stage.
           g->setPosition(i * 135, 10);
           s.addChild(g);
           keep->push_back(g);
         }
         return keep;
       }},
      {"flame", 100, 110, 0x101018,
       [](Stage& s, Clock& clock) {
         s.addChild(backdrop(100, 110, 0x101018, 0x282838));
         auto base = make<Container>();
         base->graphics().beginFill(0x555566);
         base->graphics().drawRect(35, 96, 30, 14);
         s.addChild(base);
         auto f = make<superfire>(clock, 57, 97);
         s.addChild(f);
         return std::static_pointer_cast<void>(f);
       }},
      {"ripple", 160, 90, 0xFFFFFF,
       [](Stage& s, Clock& clock) {
         s.addChild(backdrop(160, 90, 0xF4F4F4, 0xD8DCE0));
         auto keep = std::make_shared<std::vector<ObjectPtr>>();
         auto tube = make<Ripple>(clock, *artwork("green"), 55, 30);  // the explorer's own picture
         tube->setPosition(15, 40);
         s.addChild(tube);
         auto beaker = make<Ripple>(clock, *liquid(0x3366CC), 30, 50);
         beaker->setPosition(105, 25);
         s.addChild(beaker);
         keep->push_back(tube);
         keep->push_back(beaker);
         // A finger held on each surface.
         s.pointerMove({40, 55});
         return keep;
       }},
      {"drops", 80, 120, 0x202830,
       [](Stage& s, Clock& clock) {
         s.addChild(backdrop(80, 120, 0x151A22, 0x2A3644));
         // Holds the drops together with the handler that moves them, so that one returned pointer
         // keeps both alive. Members are destroyed in reverse order: the mover goes before the
         // drops it works on.
         struct Falling {
           std::vector<std::shared_ptr<rect>> drops;
           std::unique_ptr<FrameHandler> mover;
         };
         auto f = std::make_shared<Falling>();
         for (int i = 0; i < 5; ++i) {
           auto d = make<rect>(4, 6, 0xFFFFFF);
           // The drops start at y 5, 22, 39, 56 and 73, so they fall staggered and not as one row.
           d->setPosition(12 + i * 13, 5 + i * 17);
           s.addChild(d);
           f->drops.push_back(d);
         }
         // The handler gets a plain pointer because a shared one would form a cycle: the object
         // owns the mover, whose function would own the object, and neither would be freed.
         auto* raw = f.get();
         // Each frame lowers a drop by 3 and sends it back to 5 when the next step would pass 110.
         // From 107 it still goes to 110, and from 110 it returns to 5.
         f->mover = std::make_unique<FrameHandler>(clock, [raw] {
           for (auto& d : raw->drops) d->setY(d->y() + 3 > 110 ? 5 : d->y() + 3);
         });
         f->mover->start();
         return f;
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: saltlab_effects_demo OUTDIR [FRAMES] [SCALE]\n";
    return 2;
  }
  std::filesystem::path out = argv[1];
  // Text that is not a number gives 0 frames, and the picture then shows the scene as it was
  // built.
  const int frames = argc > 2 ? std::atoi(argv[2]) : 40;
  const double scale = argc > 3 ? std::atof(argv[3]) : 3;
  // With an error code the call reports a failure here instead of throwing. A directory that
  // already exists is not an error.
  std::error_code made;
  std::filesystem::create_directories(out, made);
  if (made) {
    std::cerr << "saltlab_effects_demo: cannot make " << out.string() << ": " << made.message() << "\n";
    return 2;
  }
  ensureToolkit();
  for (auto& d : demos()) {
    // Seeding again for every demo keeps each picture independent of how many random numbers the
    // demos before it used.
    setRandomSeed(7);
    Clock clock;
    Stage stage(clock, d.width, d.height);
    stage.setBackgroundColor(d.background);
    // Declared after the clock and the stage, so it is released before them, while what the
    // effects were built on still exists.
    auto keep = d.build(stage, clock);
    clock.advance(frames * clock.frameInterval());
    BitmapSurface shot = renderStage(stage, scale);
    savePng(shot, (out / (d.name + ".png")).string());
    constexpr int kStrip = 8;
    // Every picture is rendered at the same scale as the single shot, so eight of them side by
    // side fill the strip exactly.
    BitmapSurface strip(shot.width() * kStrip, shot.height(), false, 0xFF000000);
    for (int i = 0; i < kStrip; ++i) {
      // The picture is taken before the clock moves, so the first one shows the same frame as the
      // single shot. With 40 frames the strip covers frames 40 to 47.
      BitmapSurface f = renderStage(stage, scale);
      strip.copyPixels(f, f.rect(), i * f.width(), 0);
      clock.advance(clock.frameInterval());
    }
    savePng(strip, (out / (d.name + "_strip.png")).string());
    std::cout << d.name << ": " << (out / (d.name + ".png")).string() << "\n";
    // The loop runs over a copy of the child list, so it stays valid even if ending an effect
    // takes it off the stage.
    for (auto& c : std::vector<ObjectPtr>(stage.children())) {
      // Backdrops and other plain containers fail this cast and are passed over. Only direct
      // children of the stage are looked at.
      if (auto* e = dynamic_cast<Effect*>(c.get())) e->destroyEffect();
    }
  }
  return 0;
}
