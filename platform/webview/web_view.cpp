// The web panel: a web view in a frameless window of its own, kept over the
// stage window at its viewport in stage units as the window moves and
// scales. Being its own window, it leaves the stage window on the raster
// path (a web view inside it would switch the whole window to composing
// through OpenGL, for good). Navigations the page starts itself are
// reported before they happen and may be cancelled; loads asked for by the
// application are not reported.
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/webview/web_view.h"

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

// A javascript: link runs in the page and may replace it without any
// navigation the page could be asked about: such links are refused where
// they are followed (a click or Enter on one), from a world of our own
// that the page's scripts cannot reach.
void refuseScriptLinks(QWebEnginePage& page) {
  QWebEngineScript script;
  script.setName("saltlab-refuse-script-links");
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(QStringLiteral(R"(
    for (const kind of ['click', 'auxclick']) {
      document.addEventListener(kind, e => {
        for (let n = e.target; n; n = n.parentNode) {
          if (n.nodeType === 1 && /^(a|area)$/i.test(n.nodeName)) {
            const href = (n.getAttribute('href') || '').replace(/[\u0000-\u0020]/g, '');
            if (/^javascript:/i.test(href)) {
              e.preventDefault();
              e.stopImmediatePropagation();
            }
            return;
          }
        }
      }, true);
    })"));
  page.scripts().insert(script);
}

// Places the panel again whenever the host window moves or is resized
// (after the window has laid out its stage).
class HostWatch : public QObject {
 public:
  HostWatch(QObject* parent, std::function<void()> place) : QObject(parent), place_(std::move(place)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show)
      QTimer::singleShot(0, this, [this] { place_(); });
    return false;
  }

 private:
  std::function<void()> place_;
};

// Hands the keyboard back to the stage when Tab runs out of the page.
class View : public QWebEngineView {
 public:
  View(QWidget* parent, std::function<void(QWidget*, bool)> leave) : QWebEngineView(parent), leave_(std::move(leave)) {}

 protected:
  bool focusNextPrevChild(bool next) override {
    if (!leave_) return QWebEngineView::focusNextPrevChild(next);
    leave_(this, next);
    return true;
  }

 private:
  std::function<void(QWidget*, bool)> leave_;
};

class Panel : public WebViewPanel {
 public:
  explicit Panel(const WebViewHost& host) : host_(host), window_(host.window) {
    view_ = new View(host.window, host.leaveView);
    // A window of its own, owned by (and kept above) the stage window.
    view_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    view_->setAttribute(Qt::WA_ShowWithoutActivating);
    page_ = new PanelPage(view_, [this](const QUrl& url) { return changing(url); });
    refuseScriptLinks(*page_);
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
      // The address as the log may show it: no credentials, no query.
      const QUrl shown = QUrl(QString::fromStdString(location_))
                             .adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
      if (onError) onError("web panel: loading " + shown.toString(QUrl::FullyEncoded).toStdString() + " failed");
    });
    QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, view_,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                       if (status == QWebEnginePage::NormalTerminationStatus) return;
                       if (onError) onError("web panel: page process ended, code " + std::to_string(code));
                     });
    watch_ = new HostWatch(view_, [this] { place(); });
    host.window->installEventFilter(watch_);
    // The page is named by its title, for the stage's order and for
    // assistive technology (its links speak for themselves).
    QObject::connect(view_, &QWebEngineView::titleChanged, view_, [this](const QString& title) {
      view_->setAccessibleName(title);
      joinFocusOrder();
    });
    // A page that takes the keyboard as it loads takes the stage's ring too.
    QObject::connect(qApp, &QApplication::focusChanged, view_, [this](QWidget*, QWidget* now) {
      if (view_ && now && (now == view_ || view_->isAncestorOf(now)) && host_.tookKeyboard)
        host_.tookKeyboard(view_.data());
    });
  }

  ~Panel() override {
    leaveFocusOrder();
    if (window_ && watch_) window_->removeEventFilter(watch_);
    delete view_.data();
  }

  void setViewport(const Rect& r) override {
    viewport_ = r;
    hasViewport_ = true;
    place();
    if (!view_) return;
    view_->show();
    joinFocusOrder();
  }

  // The panel takes its turn in the stage's keyboard order; inside, the
  // page's own elements take Tab until it hands the keyboard back.
  void joinFocusOrder() {
    if (!host_.joinFocusOrder || !view_ || !hasViewport_) return;
    QPointer<QWebEngineView> view = view_;
    std::string name = view_->title().isEmpty() || view_->title() == view_->url().toString()
                           ? std::string("web page")
                           : view_->title().toStdString();
    host_.joinFocusOrder(view_.data(), viewport_, name, [view](bool forward) {
      if (!view) return;
      view->activateWindow();
      view->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    });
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
    if (window_ && watch_) window_->removeEventFilter(watch_);
    watch_ = nullptr;
    view_->disconnect();
    view_->hide();
    view_->stop();
    view_->deleteLater();
    view_ = nullptr;
  }

  bool loaded() const override { return loaded_; }

  std::string evaluate(const std::string& script, int timeoutMs) override {
    if (!view_) return {};
    struct Answer {
      bool done = false;
      std::string text;
    };
    auto answer = std::make_shared<Answer>();
    view_->page()->runJavaScript(QString::fromStdString(script), [answer](const QVariant& v) {
      answer->text = v.toString().toStdString();
      answer->done = true;
    });
    host_.runEventsUntil([&] { return answer->done; }, timeoutMs);
    return answer->done ? answer->text : std::string();
  }

  Rect area() const override {
    if (!view_ || !window_) return {};
    QRect g = view_->geometry();
    QPoint at = window_->mapFromGlobal(g.topLeft());
    return {double(at.x()), double(at.y()), double(g.width()), double(g.height())};
  }

  double zoom() const override { return view_ ? view_->zoomFactor() : 0; }

  bool hasFocus() const override {
    QWidget* f = QApplication::focusWidget();
    return view_ && f && (f == view_ || view_->isAncestorOf(f));
  }

  bool tab(bool back) override {
    if (!hasFocus()) return false;
    QWidget* target = QApplication::focusWidget();
    Qt::Key key = back ? Qt::Key_Backtab : Qt::Key_Tab;
    Qt::KeyboardModifiers mods = back ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    return true;
  }

  void leaveFocusOrder() {
    if (host_.leaveFocusOrder && view_) host_.leaveFocusOrder(view_.data());
  }

  bool click(double pageX, double pageY) override {
    if (!view_) return false;
    QWidget* target = view_->focusProxy();
    if (!target) return false;
    QPointF at(pageX * view_->zoomFactor(), pageY * view_->zoomFactor());
    QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    return true;
  }

 private:
  bool changing(const QUrl& url) {
    LocationChange change{url.toString(QUrl::FullyEncoded).toStdString()};
    if (onLocationChanging) onLocationChanging(change);
    return !change.cancelled;
  }

  void place() {
    if (!view_ || !window_ || !hasViewport_) return;
    QRect r = host_.stageToWidget(viewport_).toAlignedRect();
    view_->setGeometry(QRect(window_->mapToGlobal(r.topLeft()), r.size()));
    // Page content follows the stage's scale, so the strip shows the same
    // whatever the window size.
    double scale = host_.stageToWidget(Rect{0, 0, 1, 1}).width();
    if (std::isfinite(scale) && scale > 0) view_->setZoomFactor(std::clamp(scale, 0.25, 5.0));
  }

  WebViewHost host_;
  QPointer<QWidget> window_;
  QPointer<QWebEngineView> view_;
  HostWatch* watch_ = nullptr;
  PanelPage* page_ = nullptr;
  Rect viewport_;
  bool hasViewport_ = false;
  bool loaded_ = false;
  std::string location_;
};

}  // namespace
}  // namespace saltlab

extern "C" __attribute__((visibility("default"))) saltlab::WebViewPanel* saltlab_make_web_view(
    const saltlab::WebViewHost& host) {
  try {
    return new saltlab::Panel(host);
  } catch (const std::exception& e) {
    if (host.log) host.log(std::string("web panel: cannot start the web engine: ") + e.what());
    return nullptr;
  }
}
