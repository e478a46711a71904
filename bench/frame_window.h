// The window's side of a frame, for the whole-frame benchmarks, as the
// application's window makes it: the frame's steps brought up to date, what
// changed drawn straight into a real window's backing store (a toolkit
// window of the frame's size), and the backing store flushed for those
// areas. Under the X display that the benchmarks start (bench/main.cpp) the
// flush hands the pixels to the X server (a shared-memory put image, as the
// window's own), and a round trip to the server waits until it has taken
// them; without one the present ends at the offscreen backing store.
//
// Ordinary: only what changed is drawn. Whole: every frame drawn in full,
// every picture kept (a page's full redraw). Resize: every frame drawn in
// full after every kept picture (leaves, layers, glyphs) is let go, as after
// a change of scale.
#pragma once

#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/display/stage.h"
#include "platform/render/frame.h"
#include "platform/toolkit.h"

namespace saltlab::benchmarks {

enum class Redraw { Ordinary, Whole, Resize };

struct FrameWindow {
  double scale;
  Redraw redraw;
  int width, height;
  StageFrame frame;
  std::unique_ptr<QWindow> window;
  std::unique_ptr<QBackingStore> store;
  explicit FrameWindow(double s, Redraw r = Redraw::Ordinary)
      : scale(s), redraw(r), width(int(std::ceil(640 * s))), height(int(std::ceil(400 * s))) {
    ensureToolkit();
    window = std::make_unique<QWindow>();
    window->setSurfaceType(QSurface::RasterSurface);
    window->setFlag(Qt::FramelessWindowHint);
    window->setGeometry(0, 0, width, height);
    store = std::make_unique<QBackingStore>(window.get());
    store->resize({width, height});
    window->show();
    QElapsedTimer shown;
    shown.start();
    while (!window->isExposed() && shown.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  explicit FrameWindow(double s, bool whole) : FrameWindow(s, whole ? Redraw::Whole : Redraw::Ordinary) {}
  ~FrameWindow() {
    store.reset();
    window.reset();
    QCoreApplication::processEvents();
  }
  void present(const Stage& stage) {
    if (redraw == Redraw::Resize) forgetPictures();
    if (redraw != Redraw::Ordinary) frame.invalidate();
    const auto& areas = frame.prepare(stage, width, height, scale);
    if (areas.empty()) return;
    QRegion region;
    for (const IntRect& a : areas) region += QRect(a.x, a.y, a.width, a.height);
    store->beginPaint(region);
    auto* image = static_cast<QImage*>(store->paintDevice());
    frame.draw(reinterpret_cast<uint32_t*>(image->bits()), image->bytesPerLine(), {0, 0, image->width(), image->height()},
               areas);
    store->endPaint();
    store->flush(region);
    QGuiApplication::sync();
  }
  // As a fresh process that has shown `stage` and had an idle moment since:
  // every kept picture let go, the whole frame drawn again, the glyphs of
  // the fonts in use rasterised ahead. Never timed.
  void freshPictures(const Stage& stage) {
    forgetPictures();
    frame.invalidate();
    present(stage);
    idle();
  }
  // What the window does at idle moments between frames (text rasterised
  // ahead, the display's events), done to the end; never timed.
  void idle() {
    while (renderAhead(100)) {
    }
    QCoreApplication::processEvents();
  }
};

}  // namespace saltlab::benchmarks
