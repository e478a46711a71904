// Inside the renderer only: what a paint call gets.
#pragma once

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <functional>

#include "platform/display/display.h"
#include "platform/display/stage.h"

namespace saltlab {

QTransform toQt(const Matrix& m);
QColor toQColor(uint32_t rgb, double alpha = 1);

class PaintContext {
 public:
  PaintContext(QImage& target, QPainter& painter) : image(target), painter(painter) {}
  QImage& image;
  QPainter& painter;
  Matrix device;         // object's own space to target pixels
  double opacity = 1;    // accumulated alpha
  bool smoothBitmaps = false;
  bool antialias = true;

  // Draws `img` (covering `localRect` of the object's space) through the
  // current transform and opacity.
  void drawImage(const QImage& img, const Rect& localRect, bool smooth);
  // Paints a leaf's own drawing (`paintLocal` draws in the object's space,
  // within `local`). Unrotated, it is rasterised once per scale and content
  // version and blitted after that.
  void paintLeaf(const DisplayObject& o, const Rect& local, const std::function<void(QPainter&)>& paintLocal);
};

// Renders `o` (not its placement) with `toTarget` mapping its space to the
// painter's pixels.
void renderTree(const DisplayObject& o, PaintContext& ctx, const Matrix& toTarget, double opacity);

// Surface <-> QImage (no copy: the QImage shares the surface's pixels).
QImage wrap(BitmapSurface& s);
QImage wrapConst(const BitmapSurface& s);

}  // namespace saltlab

namespace saltlab {
// Renders the stage into `target` (already sized) at `scale` pixels per
// unit, offset by `offset` pixels; fills the target with the stage's
// background first.
void renderStageInto(const Stage& stage, QImage& target, double scale, QPointF offset = {});
// Draws the keyboard focus ring over what is already drawn (focus_ring.cpp).
void paintFocusRing(QPainter& p, const Stage& stage, double scale, Point offset);
}  // namespace saltlab
