// The runtime's real services behind the interfaces of platform/services.h:
// an HTTP availability monitor, a web view panel over the stage window, the
// system browser and the application's files. This header stays free of
// toolkit types so tests can use it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/services.h"

namespace saltlab {

class StageWindow;

// Call before the application object is made: the web view needs shared GL
// contexts, and as root (only then) it has to run without its sandbox.
void prepareWebEngine();

// Ends the event loop on SIGTERM, SIGINT and SIGHUP, so the application
// closes normally (and removes its temporary files). Needs the application
// object.
void quitOnTerminationSignals();

struct MonitorTiming {
  int intervalMs = 5000;  // pause between probes
  int timeoutMs = 4000;   // a probe that takes longer counts as no answer
};

// Probes `url` with HEAD (GET where the server refuses HEAD) right after
// start() and then every interval, for as long as it lives. Reports the
// first result and every change, from the event loop.
std::unique_ptr<AvailabilityMonitor> makeHttpMonitor(const std::string& url, MonitorTiming timing = {});

// A web view laid over `host` at a viewport in stage units. Gives nothing
// (and logs why) where the web engine cannot run.
std::unique_ptr<WebPanel> makeWebViewPanel(StageWindow& host);

// Opens http, https and mailto addresses with the desktop's opener
// (xdg-open, started directly with the address as its one argument);
// anything else is refused and logged.
class SystemBrowser : public Browser {
 public:
  void open(const std::string& url) override;
  // Whether `url` may leave the application.
  static bool allowed(const std::string& url);
};

// Files that ship with the application: looked up next to the binary, then
// in ../share/saltlab (the installed layout). Temporary files it made are
// removed when it goes.
class ApplicationFiles : public AppFiles {
 public:
  ApplicationFiles();
  explicit ApplicationFiles(std::vector<std::string> searchDirs);
  ~ApplicationFiles() override;
  std::string resolve(const std::string& name) override;
  std::optional<std::string> newTemporaryFile() override;
  bool copy(const std::string& from, const std::string& to) override;
  std::string urlOf(const std::string& path) override;

 private:
  std::vector<std::string> dirs_;
  std::vector<std::string> made_;
};

// For tests of the web view panel: whether its page has finished loading,
// the value of a script run in the page (as text; empty after the wait), and
// a real pointer click at a point of the page (in page units).
bool webPanelLoaded(WebPanel& panel);
std::string webPanelEvaluate(WebPanel& panel, const std::string& script, int timeoutMs);
bool webPanelClick(WebPanel& panel, double pageX, double pageY);
// Whether the keyboard is inside the panel's page, and a Tab (Shift+Tab with
// `back`) pressed there.
bool webPanelHasFocus(WebPanel& panel);
bool webPanelTab(WebPanel& panel, bool back = false);
// Where the panel sits in its window (window pixels) and its page zoom.
Rect webPanelArea(WebPanel& panel);
double webPanelZoom(WebPanel& panel);

// Folder of the running executable.
std::string applicationDirectory();

// Runs the toolkit's event loop until `done()` holds or `timeoutMs` passes;
// returns done(). For programs and tests that wait on the services.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs);

// A shown window for a stage, for programs that have none of their own.
class StageWindowHandle {
 public:
  explicit StageWindowHandle(class Stage& stage, int width = 640, int height = 400);
  ~StageWindowHandle();
  StageWindow& window();
  void resize(int width, int height);
  // Gives the window the keyboard.
  void focus();

 private:
  std::unique_ptr<StageWindow> window_;
};

}  // namespace saltlab
