// The application window: shows the stage scaled to fit (letterboxed),
// full screen by default, maps pointer input to stage units, passes the
// stage's keys on (Tab, Enter, Space, arrows, Escape), drives the clock from
// real time and shows the stage's controls to assistive technology.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "platform/geometry.h"
#include "platform/display/stage.h"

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
  // Frames painted so far.
  uint64_t paintedFrames() const { return painted_; }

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
  void focusMoved();
  void syncAccessibility();
  void layoutStage();

  Stage& stage_;
  QTimer timer_;
  QElapsedTimer elapsed_;
  QImage frame_;
  double scale_ = 1;   // widget pixels per stage unit
  QPointF offset_;     // widget position of the stage's origin
  bool dirty_ = true;
  uint64_t renderedScene_ = 0;  // scene version of the last frame drawn
  uint64_t painted_ = 0;
};

}  // namespace saltlab
