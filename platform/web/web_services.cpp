/*
 * Carries the runtime's service calls out to the page and brings the page's reports back to the
 * object concerned. Monitors and panels each enter themselves in a static map under a fresh id,
 * and that id goes with their calls to the page. A report function looks the id up again, so a
 * late report for an object already gone finds no entry and is dropped. Panels keep their viewport
 * in stage units and turn it into CSS pixels each time they are placed.
 */
#include "platform/web/web_services.h"

#include <map>

#include "platform/diagnostics.h"
#include "platform/web/page.h"
#include "platform/web/web_stage.h"

namespace saltlab {

namespace {

bool webAddress(const std::string& url) {
  auto starts = [&](const char* p) {
    const std::string s(p);
    if (url.size() < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != s[i]) return false;
    return true;
  };
  return starts("https://") || starts("http://");
}

// As the desktop's monitor (platform/services/real_services.h).
constexpr int kProbeIntervalMs = 5000, kProbeTimeoutMs = 4000;

class FetchMonitor;
class FramePanel;
// The map holds bare pointers and owns nothing; an entry must go before its object does, which the
// destructor sees to.
std::map<int, FetchMonitor*>& monitors() {
  static std::map<int, FetchMonitor*> m;
  return m;
}
std::map<int, FramePanel*>& panels() {
  static std::map<int, FramePanel*> p;
  return p;
}
// Monitors and panels draw on one counter starting at 1, so no id is in both maps.
int nextId() {
  static int id = 0;
  return ++id;
}

class FetchMonitor : public AvailabilityMonitor {
 public:
  explicit FetchMonitor(std::string url) : url_(std::move(url)), id_(nextId()) { monitors()[id_] = this; }
  ~FetchMonitor() override {
    monitors().erase(id_);
    if (running_) page::monitorStop(id_);
  }
  void start() override {
    if (running_) return;
    running_ = true;
    page::monitorStart(id_, url_, kProbeIntervalMs, kProbeTimeoutMs);
  }
  bool available() const override { return available_; }
  bool running() const override { return running_; }
  void report(bool available) {
    // The first report is passed on even when it is false and so equals the starting value; after
    // that only changes are. Reports of false, false, true call onStatus twice.
    if (reported_ && available == available_) return;
    reported_ = true;
    available_ = available;
    if (onStatus) onStatus();
  }

 private:
  std::string url_;
  int id_;
  bool running_ = false, available_ = false, reported_ = false;
};

class FramePanel : public WebPanel {
 public:
  explicit FramePanel(WebStage& host) : host_(host), id_(nextId()) {
    // Entered before the page is told, so a report made while the frame is being created already
    // finds its panel.
    panels()[id_] = this;
    page::panelCreate(id_);
  }
  ~FramePanel() override { dispose(); }
  void setViewport(const Rect& stageRect) override {
    viewport_ = stageRect;
    hasViewport_ = true;
    place();
    joinFocusOrder();
  }
  // The frame takes its turn in the stage's keyboard order, as the
  // desktop's web view does; inside, its page's own elements take Tab
  // until it hands the keyboard back.
  void joinFocusOrder() {
    // A title may arrive before any viewport; the stop waits until there is a rectangle to give
    // it.
    if (disposed_ || !hasViewport_) return;
    // The callback keeps the id and not `this`, so calling it never touches a panel that has been
    // destroyed.
    const int id = id_;
    host_.stage().focus().setNativeStop(this, {viewport_, title_.empty() ? std::string("web page") : title_,
                                                [id](bool forward) { page::panelFocus(id, forward); }});
  }
  void titled(const std::string& title) {
    title_ = title;
    joinFocusOrder();
  }
  void left(bool forward) {
    if (!disposed_) host_.stage().focus().leaveNative(this, forward);
  }
  void place() {
    if (disposed_) return;
    const Rect r = host_.stageToCss(viewport_);
    page::panelPlace(id_, r.x, r.y, r.width, r.height);
  }
  void loadUrl(const std::string& url) override {
    if (disposed_) return;
    // The location is the absolute address from the moment of asking; changed() overwrites it with
    // what the page reports.
    location_ = page::absoluteUrl(url);
    page::panelLoad(id_, location_);
  }
  std::string location() const override { return location_; }
  void dispose() override {
    // The destructor comes here too, so a panel disposed of earlier must pass through a second
    // time without effect.
    if (disposed_) return;
    disposed_ = true;
    host_.stage().focus().removeNativeStop(this);
    panels().erase(id_);
    page::panelRemove(id_);
  }
  bool changing(const std::string& url) {
    LocationChange change{url};
    if (onLocationChanging) onLocationChanging(change);
    return change.cancelled;
  }
  void changed(const std::string& url) {
    location_ = url;
    if (onLocationChanged) onLocationChanged(url);
  }
  void error(const std::string& text) {
    if (onError) onError(text);
  }

 private:
  WebStage& host_;
  int id_;
  Rect viewport_;
  bool hasViewport_ = false;
  std::string location_, title_;
  bool disposed_ = false;
};

}  // namespace

void TabBrowser::open(const std::string& url) {
  if (!webAddress(url)) {
    diag("browser: not opened, not a web address: " + shownAddress(url));
    return;
  }
  page::openTab(url);
}

std::unique_ptr<AvailabilityMonitor> makeFetchMonitor(const std::string& url) {
  return std::make_unique<FetchMonitor>(url);
}

std::unique_ptr<WebPanel> makeFramePanel(WebStage& host) { return std::make_unique<FramePanel>(host); }

void placeFramePanels() {
  for (auto& [id, p] : panels()) p->place();
}

std::string PageFiles::resolve(const std::string& name) {
  resolved_ = name;
  return name;
}

// resolve() has to come first, as its last name is what is handed back; with none there is no
// file. After resolve("a.html") this gives "a.html", and copy() of that name onto itself succeeds.
std::optional<std::string> PageFiles::newTemporaryFile() {
  if (resolved_.empty()) return std::nullopt;
  return resolved_;
}

std::string PageFiles::urlOf(const std::string& path) { return page::absoluteUrl(path); }

void reportMonitor(int id, bool available) {
  if (auto it = monitors().find(id); it != monitors().end()) it->second->report(available);
}

bool reportPanelChanging(int id, const std::string& url) {
  auto it = panels().find(id);
  // An unknown id answers false, so the navigation is not held up for a panel that is gone.
  return it != panels().end() && it->second->changing(url);
}

void reportPanelChanged(int id, const std::string& url) {
  if (auto it = panels().find(id); it != panels().end()) it->second->changed(url);
}

void reportPanelTitle(int id, const std::string& title) {
  if (auto it = panels().find(id); it != panels().end()) it->second->titled(title);
}

void reportPanelLeft(int id, bool forward) {
  if (auto it = panels().find(id); it != panels().end()) it->second->left(forward);
}

void reportPanelError(int id, const std::string& error) {
  if (auto it = panels().find(id); it != panels().end()) it->second->error(error);
}

}  // namespace saltlab
