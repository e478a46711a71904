#include "platform/qt/window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/qt/paint_context.h"

namespace saltlab {

StageWindow::StageWindow(Stage& stage, QWidget* parent) : QWidget(parent), stage_(stage) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(160, 100);
  setWindowTitle("saltlab");
  resize(960, 600);
  stage_.clock().setMaxLateFrames(3);
  stage_.clock().afterFrame = [this] {
    dirty_ = true;
    update();
  };
  elapsed_.start();
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &StageWindow::tick);
  timer_.start(4);
}

void StageWindow::tick() { stage_.clock().advanceTo(static_cast<double>(elapsed_.nsecsElapsed()) / 1e6); }

void StageWindow::layoutStage() {
  double sw = stage_.stageWidth(), sh = stage_.stageHeight();
  scale_ = std::min(width() / sw, height() / sh);
  offset_ = QPointF((width() - sw * scale_) / 2, (height() - sh * scale_) / 2);
  emit stageGeometryChanged();
}

void StageWindow::resizeEvent(QResizeEvent*) {
  layoutStage();
  dirty_ = true;
  renderedScene_ = 0;
}

QRectF StageWindow::stageToWidget(const Rect& r) const {
  return QRectF(offset_.x() + r.x * scale_, offset_.y() + r.y * scale_, r.width * scale_, r.height * scale_);
}

Point StageWindow::widgetToStage(QPointF p) const {
  return {(p.x() - offset_.x()) / scale_, (p.y() - offset_.y()) / scale_};
}

void StageWindow::paintEvent(QPaintEvent*) {
  // Draw at device pixels so text and vector shapes stay sharp on any screen.
  double dpr = devicePixelRatioF();
  QSize px(std::max(1, static_cast<int>(std::ceil(width() * dpr))),
           std::max(1, static_cast<int>(std::ceil(height() * dpr))));
  if (frame_.size() != px) {
    frame_ = QImage(px, QImage::Format_RGB32);
    dirty_ = true;
    renderedScene_ = 0;
  }
  // Redraw only when something that can be seen changed since the last frame.
  if (dirty_ && renderedScene_ != sceneVersion()) {
    renderedScene_ = sceneVersion();
    renderStageInto(stage_, frame_, scale_ * dpr, offset_ * dpr);
    ++painted_;
  }
  dirty_ = false;
  frame_.setDevicePixelRatio(dpr);
  QPainter p(this);
  p.drawImage(0, 0, frame_);
}

void StageWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  stage_.pointerDown(widgetToStage(e->position()));
  dirty_ = true;
  update();
}

void StageWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  stage_.pointerUp(widgetToStage(e->position()));
  dirty_ = true;
  update();
}

void StageWindow::mouseMoveEvent(QMouseEvent* e) {
  Point p = widgetToStage(e->position());
  stage_.pointerMove(p);
  setCursor(stage_.handCursorAt(p) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  dirty_ = true;
  update();
}

void StageWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F11) {
    isFullScreen() ? showNormal() : showFullScreen();
  } else if (e->key() == Qt::Key_Escape && isFullScreen()) {
    showNormal();
  } else {
    QWidget::keyPressEvent(e);
  }
}

}  // namespace saltlab
