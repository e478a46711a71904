// The web panel: a web view laid over the stage window as a native child,
// kept at its viewport in stage units as the window moves and scales.
// Navigations the page starts itself are reported before they happen and
// may be cancelled; loads asked for by the application are not reported.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/diagnostics.h"
#include "platform/services/real_services.h"
#include "platform/qt/window.h"

namespace saltlab {
namespace {

class PanelPage : public QWebEnginePage {
 public:
  using Decide = std::function<bool(const QUrl&)>;
  PanelPage(QObject* parent, Decide decide)
      : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent), decide_(std::move(decide)) {}

  // The next navigation to this address is the application's own load.
  void expect(const QUrl& url) { expected_ = url; }
  bool refusedLast() const { return refused_; }
  void clearRefused() { refused_ = false; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (!isMainFrame) return true;
    if (!expected_.isEmpty() && url == expected_) {
      expected_.clear();
      refused_ = false;
      return true;
    }
    (void)type;
    bool go = decide_ ? decide_(url) : true;
    refused_ = !go;
    return go;
  }

  // A link that asks for a new window is a navigation like any other: it is
  // reported, and the page never grows windows of its own.
  QWebEnginePage* createWindow(WebWindowType) override {
    auto* catcher = new Catcher(this, decide_);
    return catcher;
  }

 private:
  // Takes the first navigation of a would-be new window, reports it, and goes.
  class Catcher : public QWebEnginePage {
   public:
    Catcher(QObject* parent, Decide decide)
        : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent), decide_(std::move(decide)) {}

   protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
      if (decide_) decide_(url);
      deleteLater();
      return false;
    }

   private:
    Decide decide_;
  };

  Decide decide_;
  QUrl expected_;
  bool refused_ = false;
};

class WebViewPanel : public WebPanel {
 public:
  explicit WebViewPanel(StageWindow& host) : host_(&host) {
    view_ = new QWebEngineView(&host);
    page_ = new PanelPage(view_, [this](const QUrl& url) { return changing(url); });
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->hide();
    QObject::connect(view_, &QWebEngineView::urlChanged, view_, [this](const QUrl& url) {
      std::string location = url.toString(QUrl::FullyEncoded).toStdString();
      if (location.empty() || location == location_) return;
      location_ = location;
      if (onLocationChanged) onLocationChanged(location_);
    });
    QObject::connect(view_, &QWebEngineView::loadStarted, view_, [this] { loaded_ = false; });
    QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
      loaded_ = ok;
      if (ok) return;
      // A navigation cancelled by the application ends as a failed load too;
      // that is no error.
      if (page_->refusedLast()) {
        page_->clearRefused();
        return;
      }
      if (onError) onError("web panel: loading " + location_ + " failed");
    });
    QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, view_,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                       if (status == QWebEnginePage::NormalTerminationStatus) return;
                       if (onError) onError("web panel: page process ended, code " + std::to_string(code));
                     });
    QObject::connect(host_, &StageWindow::stageGeometryChanged, view_, [this] { place(); });
  }

  ~WebViewPanel() override {
    leaveFocusOrder();
    delete view_.data();
  }

  void setViewport(const Rect& r) override {
    viewport_ = r;
    hasViewport_ = true;
    place();
    if (!view_) return;
    view_->show();
    // The panel takes its turn in the stage's keyboard order; inside, the
    // page's own elements take Tab until it hands the keyboard back.
    if (host_) {
      QPointer<QWebEngineView> view = view_;
      host_->stage().focus().setNativeStop(view_.data(), {r, "web page", [view](bool forward) {
                                                           if (view)
                                                             view->setFocus(forward ? Qt::TabFocusReason
                                                                                    : Qt::BacktabFocusReason);
                                                         }});
    }
  }

  void loadUrl(const std::string& text) override {
    if (!view_) throw std::runtime_error("web panel: disposed");
    QUrl url(QString::fromStdString(text));
    if (!url.isValid()) throw std::runtime_error("web panel: not an address: " + text);
    page_->expect(url);
    view_->load(url);
  }

  std::string location() const override { return location_; }

  void dispose() override {
    onLocationChanging = nullptr;
    onLocationChanged = nullptr;
    onError = nullptr;
    leaveFocusOrder();
    if (!view_) return;
    view_->disconnect();
    view_->hide();
    view_->stop();
    view_->deleteLater();
    view_ = nullptr;
  }

  QWebEngineView* view() const { return view_; }
  bool loaded() const { return loaded_; }

 private:
  bool changing(const QUrl& url) {
    LocationChange change{url.toString(QUrl::FullyEncoded).toStdString()};
    if (onLocationChanging) onLocationChanging(change);
    return !change.cancelled;
  }

  void place() {
    if (!view_ || !host_ || !hasViewport_) return;
    QRectF r = host_->stageToWidget(viewport_);
    view_->setGeometry(r.toAlignedRect());
    // Page content follows the stage's scale, so the strip shows the same
    // whatever the window size.
    double scale = host_->stageToWidget(Rect{0, 0, 1, 1}).width();
    if (std::isfinite(scale) && scale > 0) view_->setZoomFactor(std::clamp(scale, 0.25, 5.0));
  }

  void leaveFocusOrder() {
    if (host_ && view_) host_->stage().focus().removeNativeStop(view_.data());
  }

  QPointer<StageWindow> host_;
  QPointer<QWebEngineView> view_;
  PanelPage* page_ = nullptr;
  Rect viewport_;
  bool hasViewport_ = false;
  bool loaded_ = false;
  std::string location_;
};

}  // namespace

std::unique_ptr<WebPanel> makeWebViewPanel(StageWindow& host) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    diag("web panel: the web engine needs a widget application; going on without the panel");
    return nullptr;
  }
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    diag("web panel: running as root without the engine's sandbox switched off; going on without the panel");
    return nullptr;
  }
  try {
    return std::make_unique<WebViewPanel>(host);
  } catch (const std::exception& e) {
    diag(std::string("web panel: cannot start the web engine: ") + e.what());
    return nullptr;
  }
}

bool webPanelLoaded(WebPanel& panel) {
  auto* p = dynamic_cast<WebViewPanel*>(&panel);
  return p && p->loaded();
}

std::string webPanelEvaluate(WebPanel& panel, const std::string& script, int timeoutMs) {
  auto* p = dynamic_cast<WebViewPanel*>(&panel);
  if (!p || !p->view()) return {};
  struct Answer {
    bool done = false;
    std::string text;
  };
  auto answer = std::make_shared<Answer>();
  p->view()->page()->runJavaScript(QString::fromStdString(script), [answer](const QVariant& v) {
    answer->text = v.toString().toStdString();
    answer->done = true;
  });
  runEventsUntil([&] { return answer->done; }, timeoutMs);
  return answer->done ? answer->text : std::string();
}

bool webPanelHasFocus(WebPanel& panel) {
  auto* p = dynamic_cast<WebViewPanel*>(&panel);
  if (!p || !p->view()) return false;
  QWidget* f = QApplication::focusWidget();
  return f && (f == p->view() || p->view()->isAncestorOf(f));
}

bool webPanelTab(WebPanel& panel, bool back) {
  auto* p = dynamic_cast<WebViewPanel*>(&panel);
  if (!p || !p->view()) return false;
  QWidget* target = QApplication::focusWidget();
  if (!target || !(target == p->view() || p->view()->isAncestorOf(target))) return false;
  Qt::Key key = back ? Qt::Key_Backtab : Qt::Key_Tab;
  Qt::KeyboardModifiers mods = back ? Qt::ShiftModifier : Qt::NoModifier;
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  return true;
}

Rect webPanelArea(WebPanel& panel) {
  auto* p = dynamic_cast<WebViewPanel*>(&panel);
  if (!p || !p->view()) return {};
  QRect g = p->view()->geometry();
  return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

double webPanelZoom(WebPanel& panel) {
  auto* p = dynamic_cast<WebViewPanel*>(&panel);
  return p && p->view() ? p->view()->zoomFactor() : 0;
}

bool webPanelClick(WebPanel& panel, double pageX, double pageY) {
  auto* p = dynamic_cast<WebViewPanel*>(&panel);
  if (!p || !p->view()) return false;
  QWidget* target = p->view()->focusProxy();
  if (!target) return false;
  QPointF at(pageX * p->view()->zoomFactor(), pageY * p->view()->zoomFactor());
  QPointF global = target->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  return true;
}

}  // namespace saltlab
