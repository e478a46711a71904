#include "platform/qt/window.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <optional>

#include "platform/qt/paint_context.h"
#include "platform/qt/stage_accessible.h"

namespace saltlab {

StageWindow::StageWindow(Stage& stage, QWidget* parent) : QWidget(parent), stage_(stage) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(160, 100);
  setWindowTitle("saltlab");
  setFocusPolicy(Qt::StrongFocus);
  installStageAccessibility();
  stage_.focus().onChange = [this] { focusMoved(); };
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

StageWindow::~StageWindow() { stage_.focus().onChange = nullptr; }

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
    syncAccessibility();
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

void StageWindow::syncAccessibility() {
  if (!QAccessible::isActive()) return;
  if (auto* a = dynamic_cast<StageWindowAccessible*>(QAccessible::queryAccessibleInterface(this))) a->sync();
}

void StageWindow::focusMoved() {
  update();
  if (!QAccessible::isActive()) return;
  if (auto* a = dynamic_cast<StageWindowAccessible*>(QAccessible::queryAccessibleInterface(this))) a->focusMoved();
}

bool StageWindow::focusNextPrevChild(bool next) {
  QWidget* f = focusWidget();
  if (!f || f == this) return false;  // the stage's own Tab: keyPressEvent
  // A native view ran out of elements: the stage goes on from it.
  while (f->parentWidget() && f->parentWidget() != this) f = f->parentWidget();
  setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  stage_.focus().leaveNative(f, next);
  dirty_ = true;
  update();
  return true;
}

namespace {

std::optional<Key> stageKey(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab: return Key::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Escape: return Key::Escape;
    default: return std::nullopt;
  }
}

}  // namespace

void StageWindow::keyPressEvent(QKeyEvent* e) {
  if (auto k = stageKey(*e)) {
    // Held keys repeat moves and Tab, not presses.
    bool repeats = *k == Key::Tab || *k == Key::Left || *k == Key::Right || *k == Key::Up || *k == Key::Down;
    bool shift = (e->modifiers() & Qt::ShiftModifier) || e->key() == Qt::Key_Backtab;
    if (e->isAutoRepeat() && !repeats) return;
    if (stage_.keyDown(*k, shift)) {
      dirty_ = true;
      update();
      return;
    }
  }
  if (e->key() == Qt::Key_F11) {
    isFullScreen() ? showNormal() : showFullScreen();
  } else if (e->key() == Qt::Key_Escape && isFullScreen()) {
    showNormal();
  } else {
    QWidget::keyPressEvent(e);
  }
}

}  // namespace saltlab
