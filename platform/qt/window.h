// The application window: shows the stage scaled to fit (letterboxed),
// full screen by default, maps pointer input to stage units, passes the
// stage's keys on (Tab, Enter, Space, arrows, Escape), drives the clock from
// real time and shows the stage's controls to assistive technology. It
// sleeps until the clock's next frame or timer is due, draws only what
// changed and presents only that, always on the raster path.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/geometry.h"
#include "platform/display/stage.h"
#include "platform/display/stage_layout.h"
#include "platform/qt/frame_marks.h"
#include "platform/render/frame.h"

namespace saltlab {

class StageWindow : public QWidget {
  Q_OBJECT
 public:
  explicit StageWindow(Stage& stage, QWidget* parent = nullptr);
  ~StageWindow() override;
  Stage& stage() const { return stage_; }
  // A rectangle in stage units, in this widget's coordinates.
  QRectF stageToWidget(const Rect& r) const;
  Point widgetToStage(QPointF p) const;
  // Frames in which something was drawn, so far.
  uint64_t paintedFrames() const { return painted_; }
  // Brings the kept frame up to date at once and asks for what changed to be
  // shown.
  void renderNow();
  // For tests: what the window shows now (its pixels as last presented),
  // and the same frame drawn whole afresh; 0xFFRRGGBB, device pixels.
  BitmapSurface presented() const;
  BitmapSurface wholeRedraw() const;
  // A native view in the keyboard order (a web panel's window) ran out of
  // elements: the stage takes the keyboard back and goes on from it.
  void leaveNativeView(QWidget* view, bool forward);

 signals:
  // The stage moved or was rescaled within the window (overlays follow).
  void stageGeometryChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  // Tab is the stage's; a native view over the stage hands it back here.
  bool focusNextPrevChild(bool next) override;

 private:
  void tick();
  // The frame's steps brought up to date; the areas that changed.
  const std::vector<IntRect>& prepareFrame();
  // Where the stage goes at the window's present size and device ratio;
  // brings scale_ and offset_ in line with it (and says so, if `announce`
  // and they moved).
  const StageLayout& refreshLayout(bool announce = true);
  // The window's parts outside the frame (a window larger than the
  // renderer draws), in the background colour.
  void paintBeyondFrame(const QRegion& asked);
  void sleepUntilDue();
  void markPresented();
  // Work that later frames would otherwise do (text rasterised ahead).
  void workAhead();
  void renderSoon();
  void focusMoved();
  void syncAccessibility();
  void layoutStage();

  Stage& stage_;
  QTimer timer_;       // single shot, at the clock's next event
  QTimer soon_;        // single shot: draw after the input events queued now
  QTimer ahead_;       // single shot: more work ahead at the next idle moment
  QElapsedTimer elapsed_;
  StageFrame frame_;
  double scale_ = 1;   // widget pixels per stage unit
  QPointF offset_;     // widget position of the stage's origin
  StageLayout layout_;
  bool ratioNoted_ = false, capNoted_ = false;
  uint64_t painted_ = 0;
  std::unique_ptr<FrameMarks> marks_ = FrameMarks::fromEnvironment();
};

}  // namespace saltlab
