// Rendering a full stage: shapes, gradients, text and picture-like content.
#include <benchmark/benchmark.h>

#include "platform/display/media_display.h"
#include "platform/render/paint_context.h"
#include "platform/random.h"
#include "platform/render/render.h"
#include "platform/display/stage.h"
#include "platform/text/text.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

const char* kTube = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 90" width="30" height="90">
<defs><linearGradient id="g" x1="0" x2="1"><stop offset="0" stop-color="#cfe8ff" stop-opacity="0.5"/>
<stop offset="0.5" stop-color="#ffffff" stop-opacity="0.2"/><stop offset="1" stop-color="#9cc8f0" stop-opacity="0.6"/></linearGradient></defs>
<path d="M3 2 L3 75 A12 12 0 0 0 27 75 L27 2" fill="url(#g)" stroke="#456" stroke-width="1.5"/>
<rect x="6" y="8" width="3" height="60" fill="#fff" opacity="0.7"/></svg>)svg";

// A page like the heaviest lessons: a gradient backdrop, a board, a dozen
// buttons, several text fields, tubes, strips and a cloud of dots.
std::shared_ptr<Stage> heavyStage(Clock& clock) {
  ensureToolkit();
  // The fixed seed scatters the cloud's dots the same way on each call, so every run and scale
  // times the same picture.
  setRandomSeed(3);
  auto s = std::make_shared<Stage>(clock);
  auto bg = make<Shape>();
  GradientFill g;
  g.colors = {0x3366CC, 0xCC6633, 0xFFCCFF};
  g.alphas = {1, 1, 1};
  g.ratios = {0, 128, 255};
  g.matrix = gradientBox(640, 400);
  bg->graphics().beginGradientFill(g);
  bg->graphics().drawRect(-29, 31, 600, 340);
  bg->graphics().lineStyle(10, 0x993366);
  bg->graphics().drawRect(-35, 30, 600, 340);
  s->addChild(bg);
  auto board = make<Shape>();
  board->graphics().lineStyle(2, 0);
  board->graphics().beginFill(0xFFFFFF);
  board->graphics().drawRect(177, 64, 400, 300);
  s->addChild(board);
  for (int i = 0; i < 12; ++i) {
    auto b = make<Container>();
    auto t = makeTextField({.font = "verdana"});
    // The text goes in before the grey box is drawn, because the box takes its width from the
    // field.
    t->setText("sample button " + std::to_string(i));
    b->graphics().beginFill(0xCCCCCC);
    b->graphics().drawRect(0, 0, t->width(), 20);
    b->addChild(t);
    // Two columns of six rows: button 7 has column 1 and row 3, so it lands at x = 124, y = 160.
    b->setPosition(4 + (i % 2) * 120, 40 + (i / 2) * 40);
    s->addChild(b);
  }
  for (int i = 0; i < 5; ++i) {
    auto t = makeTextField({.font = "arial", .size = 12, .bold = true});
    t->setText("the white solid decomposes when strongly heated to\nform a solid which is yellow when hot");
    t->setPosition(220, 70 + i * 40);
    s->addChild(t);
  }
  auto svg = std::make_shared<const std::string>(kTube);
  for (int i = 0; i < 6; ++i) {
    auto tube = make<SvgPicture>(svg);
    tube->setPosition(250 + i * 50, 180);
    tube->setScale(1.5);
    s->addChild(tube);
    auto strip = make<Shape>();
    strip->graphics().beginFill(i % 2 ? 0xFF0000 : 0x0000FF);
    strip->graphics().drawRect(0, 0, 100, 50);
    strip->setPosition(200 + i * 60, 300);
    // Shrinks the 100 x 50 strip to 30 x 15 on the stage.
    strip->setScale(0.3);
    s->addChild(strip);
  }
  auto cloud = make<Container>();
  for (int i = 0; i < 100; ++i) {
    auto dot = make<Shape>();
    dot->graphics().beginFill(0xFFFFFF);
    dot->graphics().drawCircle(0, 0, 2);
    // The hundred centres share a square of 5 units, so circles 4 across pile up on one another:
    // many small shapes over very few pixels.
    dot->setPosition(20 + random01() * 5, 35 + random01() * 5);
    cloud->addChild(dot);
  }
  cloud->setPosition(400, 200);
  s->addChild(cloud);
  auto tinted = make<SvgPicture>(svg);
  tinted->tint(0xFFFF00);
  tinted->setPosition(520, 100);
  s->addChild(tinted);
  return s;
}

// Times the redraw of a stage on which nothing moves: the clock is never advanced and no object is
// touched after the first frame, so the cost of filling the caches stays out of the figure.
void BM_RenderHeavyStage(benchmark::State& state) {
  Clock clock;
  auto s = heavyStage(clock);
  double scale = state.range(0) / 1.0;
  int w = static_cast<int>(640 * scale), h = static_cast<int>(400 * scale);
  Image frame(w, h, Image::Format::Opaque);
  renderStageInto(*s, frame, scale);  // first frame fills the caches
  for (auto _ : state) {
    renderStageInto(*s, frame, scale);
    // Makes the compiler treat the pixels as read, so the drawing cannot be dropped as unused
    // work.
    benchmark::ClobberMemory();
  }
  // The pixels drawn per frame, to set the time against: 256000 at scale 1 and 2304000 at scale 3.
  state.counters["px"] = double(w) * h;
}
BENCHMARK(BM_RenderHeavyStage)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Building the stage, allocating the image and tearing both down fall inside the timed loop, so
// the figure covers more than the drawing alone.
void BM_RenderFirstFrame(benchmark::State& state) {
  double scale = state.range(0);
  for (auto _ : state) {
    // Declared before the stage, which is built on a reference to it, so that in each round it is
    // destroyed after the stage.
    Clock clock;
    auto s = heavyStage(clock);
    Image frame(static_cast<int>(640 * scale), static_cast<int>(400 * scale), Image::Format::Opaque);
    renderStageInto(*s, frame, scale);
  }
}
BENCHMARK(BM_RenderFirstFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// A panel's worth of tinted and multiplied pictures (salts, substances) that
// do not change from frame to frame.
void BM_RenderStillLayers(benchmark::State& state) {
  // This stage does not come from heavyStage, so the toolkit has to be made ready here before the
  // first object is made.
  ensureToolkit();
  Clock clock;
  auto s = std::make_shared<Stage>(clock);
  auto svg = std::make_shared<const std::string>(kTube);
  for (int i = 0; i < 12; ++i) {
    auto pic = make<Container>();
    pic->addChild(make<SvgPicture>(svg));
    pic->setPosition(40 + i * 48, 150);
    // Odd pictures are tinted and even ones multiplied, six of each; the effect sits on the
    // container, not on the picture inside it.
    if (i % 2) pic->tint(0xFFFF00);
    else pic->setBlendMode(BlendMode::Multiply);
    s->addChild(pic);
  }
  double scale = state.range(0);
  Image frame(static_cast<int>(640 * scale), static_cast<int>(400 * scale), Image::Format::Opaque);
  renderStageInto(*s, frame, scale);
  for (auto _ : state) {
    renderStageInto(*s, frame, scale);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderStillLayers)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

