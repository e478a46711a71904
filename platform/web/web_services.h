// The runtime's services in a browser page: new tabs for outside addresses,
// availability by fetch, the web panel as a same-origin frame over the
// canvas, and the application's files as the page's own (the folder is
// served as it is, so nothing is copied).
#pragma once

#include <memory>
#include <string>

#include "platform/services/services.h"

namespace saltlab {

class WebStage;

// Opens http(s) addresses in a new tab; anything else is refused (logged):
// a script address would run inside our own page.
class TabBrowser : public Browser {
 public:
  void open(const std::string& url) override;
};

// Probes as the desktop's monitor does: at once, then every interval; an
// answer of any kind is available, a failed or timed-out fetch or the
// browser going offline is not.
std::unique_ptr<AvailabilityMonitor> makeFetchMonitor(const std::string& url);

// A same-origin frame over the stage of `host`, placed again whenever the
// stage moves in the page. Its links open in a new tab (the page's own
// handler, as on the desktop).
std::unique_ptr<WebPanel> makeFramePanel(WebStage& host);
// Every frame panel placed again at its viewport (the stage moved).
void placeFramePanels();

class PageFiles : public AppFiles {
 public:
  std::string resolve(const std::string& name) override;
  // The page is served as it is: the "copy" is the page itself.
  std::optional<std::string> newTemporaryFile() override;
  bool copy(const std::string& from, const std::string& to) override { return from == to; }
  std::string urlOf(const std::string& path) override;

 private:
  std::string resolved_;
};

// Reports from the page (called by the exported entry points).
void reportMonitor(int id, bool available);
// Whether the change was cancelled.
bool reportPanelChanging(int id, const std::string& url);
void reportPanelChanged(int id, const std::string& url);
void reportPanelError(int id, const std::string& error);
// The frame's page has a title (its name in the keyboard order).
void reportPanelTitle(int id, const std::string& title);
// The keyboard left the frame past its last element (forward) or its first.
void reportPanelLeft(int id, bool forward);

}  // namespace saltlab
