// saltlab_frame_figures(_soft): the time of whole frames of lesson states,
// drawn by whichever backend the binary is linked with (the toolkit's, or
// the software one), so the two can be set side by side.
//
//   saltlab_frame_figures STATE.txt...
//   saltlab_frame_figures --canvas     single canvas calls over a 3840x2400 image
//
// Each state's steps are played (its pictures not written); then at stage
// scales 1, 3 and 6: the first frame at that scale (every picture of the
// stage rasterised anew) and the median of 15 later frames (a clock tick
// and a whole redraw each, the pictures of what did not change kept).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/mobileapp.h"
#include "platform/backend.h"
#include "platform/random.h"
#include "platform/render/render.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/testing/state_script.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A state's steps, its pictures not written.
bool play(const std::string& line, Driver& d, InertServices& services) {
  if (stateStepVerb(line) == "png") return true;
  std::string why;
  if (playStateStep(line, d, services, why)) return true;
  std::fprintf(stderr, "refused step '%s': %s\n", line.c_str(), why.c_str());
  return false;
}

// The median time of `draw` on a fresh canvas over `img`, over 9 runs.
template <typename F>
double timed(Image& img, F draw) {
  std::vector<double> times;
  for (int k = 0; k < 9; ++k) {
    img.fill(0xFFFFFFFFu);
    auto c = backend().canvas(img);
    c->setAntialiasing(true);
    c->setSmoothPictures(true);
    const auto t0 = std::chrono::steady_clock::now();
    draw(*c);
    times.push_back(msSince(t0));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void canvasFigures() {
  Image img(3840, 2400);
  Drawing::Figure ellipse;
  ellipse.kind = Drawing::Figure::Ellipse;
  ellipse.x = 40, ellipse.y = 40, ellipse.w = 3760, ellipse.h = 2320;
  Paint linear;
  linear.kind = Paint::Linear;
  linear.stops = {{0, colour64(0x3366CC)}, {0.5, colour64(0xFFFFFF, 0.5)}, {1, colour64(0xCC3366)}};
  linear.x0 = 0, linear.x1 = 3840, linear.y1 = 2400;
  Paint radial = linear;
  radial.kind = Paint::Radial;
  radial.x0 = 1920, radial.y0 = 1200, radial.radius = 1500, radial.x1 = 1500, radial.y1 = 1000;
  Image picture(640, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) picture.row(y)[x] = 0xFF000000u | (x * 0x010203u) | (y << 8);
  Pen pen;
  pen.width = 3;
  pen.colour = colour64(0x223344);
  struct Row {
    const char* name;
    std::function<void(Canvas&)> draw;
  } rows[] = {
      {"fillRect whole image, opaque", [](Canvas& c) { c.fillRect({0, 0, 3840, 2400}, colour64(0x336699)); }},
      {"fillRect whole image, half alpha", [](Canvas& c) { c.fillRect({0, 0, 3840, 2400}, colour64(0x336699, 0.5)); }},
      {"ellipse, linear gradient", [&](Canvas& c) { c.fill(ellipse, linear); }},
      {"ellipse, radial gradient", [&](Canvas& c) { c.fill(ellipse, radial); }},
      {"ellipse stroke, 3 px, x6", [&](Canvas& c) {
         c.setTransform(Matrix::scaling(6, 6));
         Drawing::Figure e = ellipse;
         e.x /= 6, e.y /= 6, e.w /= 6, e.h /= 6;
         pen.width = 0.5;
         c.stroke(e, pen);
       }},
      {"picture 640x400 at x6, smooth", [&](Canvas& c) {
         c.setTransform(Matrix::scaling(6, 6));
         c.drawPicture(picture);
       }},
      {"picture 640x400 turned, smooth", [&](Canvas& c) {
         c.setTransform(Matrix::scaling(4, 4).then(Matrix::rotation(0.3)).then(Matrix::translation(900, 0)));
         c.drawPicture(picture);
       }},
      {"20 lines of text at x6", [](Canvas& c) {
         c.setTransform(Matrix::scaling(6, 6));
         for (int i = 0; i < 20; ++i)
           c.drawText({"Liberation Sans", 13, i % 2 == 0, false}, {10, 20.0 + i * 19},
                      "Copper(II) sulphate gives a pale blue precipitate with sodium hydroxide.", colour64(0x102030));
       }},
  };
  std::printf("%-40s %10s\n", "canvas call at 3840x2400", "ms");
  for (auto& r : rows) std::printf("%-40s %10.2f\n", r.name, timed(img, r.draw));
}

}  // namespace

int main(int argc, char** argv) {
  ensureToolkit();
  backend().start();
  if (argc > 1 && std::string(argv[1]) == "--canvas") {
    canvasFigures();
    return 0;
  }
  std::printf("%-40s %5s %10s %10s\n", "state", "scale", "first ms", "frame ms");
  for (int i = 1; i < argc; ++i) {
    setRandomSeed(1);
    Clock clock(24);
    InertServices services;
    Addresses addresses = Addresses::fromBuild();
    if (addresses.check.empty()) addresses.check = "https://check.test/";
    auto app = std::make_shared<mobileapp>(clock, services.services(), addresses);
    Driver d(*app);
    std::ifstream f(argv[i]);
    for (std::string line; std::getline(f, line);)
      if (!play(line, d, services)) return 2;
    std::string name = argv[i];
    name = name.substr(name.find_last_of('/') + 1);
    for (double scale : {1.0, 3.0, 6.0}) {
      auto t0 = std::chrono::steady_clock::now();
      BitmapSurface first = renderStage(*app, scale);
      const double firstMs = msSince(t0);
      std::vector<double> times;
      for (int k = 0; k < 15; ++k) {
        t0 = std::chrono::steady_clock::now();
        d.frames(1);
        BitmapSurface s = renderStage(*app, scale);
        times.push_back(msSince(t0));
      }
      std::sort(times.begin(), times.end());
      std::printf("%-40s %5.0f %10.2f %10.2f\n", name.c_str(), scale, firstMs, times[times.size() / 2]);
    }
  }
  return 0;
}
