// The classroom joined: both views take a new picture every frame (as when
// the camera and the other side arrive together), then the whole frame is
// ticked and drawn, at stage scales 1, 3 and 6.
#include <benchmark/benchmark.h>

#include <QImage>

#include "app/mobileapp.h"
#include "platform/qt/paint_context.h"
#include "platform/random.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

void BM_ClassroomTwoPicturesFrame(benchmark::State& state) {
  ensureToolkit();
  setRandomSeed(5);
  Clock clock;
  InertServices services;
  auto app = std::make_shared<mobileapp>(clock, services.services(), Addresses::fromBuild());
  Driver d(*app);
  d.click(320, 365);
  services.monitors.at(0)->report(true);
  d.click(100, 360);
  d.click(5, 130);
  d.click(5, 130);
  d.click(30, 360);
  app->heatingparts.releaseAll();
  app->onnextvideobutton();
  d.click(100, 90);
  services.media.connections.at(0)->report(MediaStatus::ConnectSucceeded);
  for (auto* s : services.media.streams) s->report(MediaStatus::StreamConnected);
  services.media.feed();
  // Two pictures per view to swap between, as a new one arrives each frame.
  SurfacePtr local[2] = {app->localview->frame(), app->localview->frame()->clone()};
  SurfacePtr remote[2] = {app->remoteview->frame(), app->remoteview->frame()->clone()};

  double scale = double(state.range(0));
  QImage frame(int(640 * scale), int(400 * scale), QImage::Format_RGB32);
  renderStageInto(*app, frame, scale);
  int n = 0;
  for (auto _ : state) {
    ++n;
    app->localview->setFrame(local[n % 2]);
    app->remoteview->setFrame(remote[n % 2]);
    clock.advance(clock.frameInterval());
    renderStageInto(*app, frame, scale);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClassroomTwoPicturesFrame)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
