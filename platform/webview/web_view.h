// Between the platform and the web view library. The web engine maps a few
// hundred megabytes and a hundred libraries, so the web view is built as a
// library of its own that the platform loads the first time a web panel is
// made: the application starts and runs its lessons without it.
#pragma once

#include <QRectF>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/services/services.h"

namespace saltlab {

// What the panel needs of the window it lies over.
struct WebViewHost {
  QWidget* window = nullptr;
  // A rectangle of the stage in the window's coordinates.
  std::function<QRectF(const Rect&)> stageToWidget;
  std::function<void(const std::string&)> log;
  // Runs the event loop until `done()` holds or the time is up.
  std::function<bool(const std::function<bool()>&, int)> runEventsUntil;
  // The stage's keyboard order: the view takes its turn at `area` (stage
  // units), called `name` (the page's title once it has one); `enter(forward)`
  // gives it the keyboard; `leave(forward)` is called when Tab runs out of
  // the page's elements; `tookKeyboard` when the view took it by itself.
  std::function<void(QWidget* view, const Rect& area, const std::string& name, std::function<void(bool)> enter)>
      joinFocusOrder;
  std::function<void(QWidget* view)> leaveFocusOrder;
  std::function<void(QWidget* view)> tookKeyboard;
  std::function<void(QWidget* view, bool forward)> leaveView;
};

// The panel as the tests drive it.
class WebViewPanel : public WebPanel {
 public:
  virtual bool loaded() const = 0;
  virtual std::string evaluate(const std::string& script, int timeoutMs) = 0;
  virtual bool click(double pageX, double pageY) = 0;
  virtual Rect area() const = 0;  // in the window's pixels
  virtual double zoom() const = 0;
  virtual bool hasFocus() const = 0;
  // A Tab (Shift+Tab with `back`) pressed inside the page.
  virtual bool tab(bool back) = 0;
};

// The library's one entry point (C linkage, looked up by name).
using MakeWebView = WebViewPanel* (*)(const WebViewHost&);
constexpr const char* kMakeWebViewSymbol = "saltlab_make_web_view";
constexpr const char* kWebViewLibrary = "saltlab_webview";

}  // namespace saltlab
