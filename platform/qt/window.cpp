#include "platform/qt/window.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/qt/paint_context.h"
#include "platform/qt/stage_accessible.h"

namespace saltlab {

StageWindow::StageWindow(Stage& stage, QWidget* parent) : QWidget(parent), stage_(stage) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMinimumSize(160, 100);
  setWindowTitle("saltlab");
  setFocusPolicy(Qt::StrongFocus);
  installStageAccessibility();
  stage_.focus().onChange = [this] { focusMoved(); };
  resize(960, 600);
  stage_.clock().setMaxLateFrames(3);
  elapsed_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &StageWindow::tick);
  soon_.setSingleShot(true);
  connect(&soon_, &QTimer::timeout, this, &StageWindow::renderNow);
  sleepUntilDue();
}

StageWindow::~StageWindow() { stage_.focus().onChange = nullptr; }

void StageWindow::tick() {
  stage_.clock().advanceTo(static_cast<double>(elapsed_.nsecsElapsed()) / 1e6);
  renderNow();
  sleepUntilDue();
}

void StageWindow::sleepUntilDue() {
  // The next frame tick or timer event, whichever comes first; a frame in
  // which nothing changed costs only this wake-up.
  double now = static_cast<double>(elapsed_.nsecsElapsed()) / 1e6;
  double wait = std::ceil(stage_.clock().nextEventTime() - now);
  timer_.start(static_cast<int>(std::clamp(wait, 0.0, 1000.0)));
}

void StageWindow::renderSoon() {
  if (!soon_.isActive()) soon_.start(0);
}

void StageWindow::renderNow() {
  double dpr = devicePixelRatioF();
  int w = std::max(1, static_cast<int>(std::ceil(width() * dpr)));
  int h = std::max(1, static_cast<int>(std::ceil(height() * dpr)));
  const auto& areas = frame_.update(stage_, w, h, scale_ * dpr, {offset_.x() * dpr, offset_.y() * dpr});
  if (areas.empty()) return;
  ++painted_;
  syncAccessibility();
  for (const IntRect& r : areas) {
    // Widget units, rounded outwards.
    QRect wr(static_cast<int>(std::floor(r.x / dpr)), static_cast<int>(std::floor(r.y / dpr)),
             static_cast<int>(std::ceil(r.right() / dpr)) - static_cast<int>(std::floor(r.x / dpr)),
             static_cast<int>(std::ceil(r.bottom() / dpr)) - static_cast<int>(std::floor(r.y / dpr)));
    update(wr);
  }
}

void StageWindow::layoutStage() {
  double sw = stage_.stageWidth(), sh = stage_.stageHeight();
  scale_ = std::min(width() / sw, height() / sh);
  offset_ = QPointF((width() - sw * scale_) / 2, (height() - sh * scale_) / 2);
  emit stageGeometryChanged();
}

void StageWindow::resizeEvent(QResizeEvent*) {
  layoutStage();
  frame_.invalidate();
  renderNow();
}

QRectF StageWindow::stageToWidget(const Rect& r) const {
  return QRectF(offset_.x() + r.x * scale_, offset_.y() + r.y * scale_, r.width * scale_, r.height * scale_);
}

Point StageWindow::widgetToStage(QPointF p) const {
  return {(p.x() - offset_.x()) / scale_, (p.y() - offset_.y()) / scale_};
}

void StageWindow::paintEvent(QPaintEvent* e) {
  // The frame is drawn at device pixels so text and shapes stay sharp on
  // any screen; only the asked-for parts are copied.
  double dpr = devicePixelRatioF();
  QImage pixels = frameImage(frame_);
  if (pixels.isNull()) return;
  pixels.setDevicePixelRatio(dpr);
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : e->region()) {
    QRectF source(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr);
    p.drawImage(QRectF(r), pixels, source);
  }
}

void StageWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  stage_.pointerDown(widgetToStage(e->position()));
  renderSoon();
}

void StageWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  stage_.pointerUp(widgetToStage(e->position()));
  renderSoon();
}

void StageWindow::mouseMoveEvent(QMouseEvent* e) {
  Point p = widgetToStage(e->position());
  stage_.pointerMove(p);
  setCursor(stage_.handCursorAt(p) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  renderSoon();
}

void StageWindow::syncAccessibility() {
  if (!QAccessible::isActive()) return;
  if (auto* a = dynamic_cast<StageWindowAccessible*>(QAccessible::queryAccessibleInterface(this))) a->sync();
}

void StageWindow::focusMoved() {
  renderSoon();
  if (!QAccessible::isActive()) return;
  if (auto* a = dynamic_cast<StageWindowAccessible*>(QAccessible::queryAccessibleInterface(this))) a->focusMoved();
}

void StageWindow::leaveNativeView(QWidget* view, bool forward) {
  activateWindow();
  setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  stage_.focus().leaveNative(view, forward);
  renderSoon();
}

bool StageWindow::focusNextPrevChild(bool next) {
  QWidget* f = focusWidget();
  if (!f || f == this) return false;  // the stage's own Tab: keyPressEvent
  // A native view ran out of elements: the stage goes on from it.
  while (f->parentWidget() && f->parentWidget() != this) f = f->parentWidget();
  setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  stage_.focus().leaveNative(f, next);
  renderSoon();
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
      renderSoon();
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
