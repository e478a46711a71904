// saltlab in a browser page: the lesson application on the page's canvas,
// with the services a page has. The page's glue (site/*.js) calls the
// entry points below; page_library.js is what they call back.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/mobileapp.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/web/page_state.h"
#include "platform/web/web_media.h"
#include "platform/web/web_services.h"
#include "platform/web/web_stage.h"
#include "platform/web/web_text_entry.h"

using namespace saltlab;

namespace {

struct WebApp {
  Clock clock{24};
  TabBrowser browser;
  PageFiles files;
  // The classroom in a page meets through a classroom server (web_media.h).
  std::unique_ptr<MediaService> media;
  std::shared_ptr<mobileapp> stage;
  std::unique_ptr<WebStage> view;
};

WebApp* app = nullptr;

}  // namespace

extern "C" {

// The page's viewport changed (and at the start).
EMSCRIPTEN_KEEPALIVE void saltlab_resize(double cssWidth, double cssHeight, double devicePixelRatio) {
  if (app) app->view->resize(cssWidth, cssHeight, devicePixelRatio);
}

// See WebStage::pump.
EMSCRIPTEN_KEEPALIVE double saltlab_pump(double nowMs) { return app ? app->view->pump(nowMs) : -1; }

EMSCRIPTEN_KEEPALIVE void saltlab_invalidate() {
  if (app) app->view->invalidate();
}

// Work ahead for at most `budgetMs`; whether some remains.
EMSCRIPTEN_KEEPALIVE int saltlab_work_ahead(double budgetMs) { return renderAhead(budgetMs) ? 1 : 0; }

// action: 0 down, 1 up, 2 move; finger: 1 for touch or pen. Returns whether
// the hand cursor shows there.
EMSCRIPTEN_KEEPALIVE int saltlab_pointer(int action, double cssX, double cssY, int finger) {
  if (!app || action < 0 || action > 2) return 0;
  app->view->pointer(static_cast<WebStage::PointerAction>(action), cssX, cssY, finger != 0);
  return app->view->handCursorAt(cssX, cssY) ? 1 : 0;
}

// key: the index of saltlab::Key (Tab, Enter, Space, Left, Right, Up, Down,
// Escape, Next). Whether the stage used it.
EMSCRIPTEN_KEEPALIVE int saltlab_key(int key, int shift, int autoRepeat) {
  if (!app || key < 0 || key > static_cast<int>(Key::Next)) return 0;
  return app->view->key(static_cast<Key>(key), shift != 0, autoRepeat != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void saltlab_monitor_report(int id, int available) { reportMonitor(id, available != 0); }
EMSCRIPTEN_KEEPALIVE int saltlab_panel_changing(int id, const char* url) {
  return reportPanelChanging(id, url ? url : "") ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void saltlab_panel_changed(int id, const char* url) { reportPanelChanged(id, url ? url : ""); }
EMSCRIPTEN_KEEPALIVE void saltlab_panel_error(int id, const char* text) { reportPanelError(id, text ? text : ""); }
EMSCRIPTEN_KEEPALIVE void saltlab_panel_titled(int id, const char* title) { reportPanelTitle(id, title ? title : ""); }
EMSCRIPTEN_KEEPALIVE void saltlab_panel_left(int id, int forward) { reportPanelLeft(id, forward != 0); }

// The random numbers start again from `seed` (tests replay the desktop
// render tool's scripts).
EMSCRIPTEN_KEEPALIVE void saltlab_seed(double seed) {
  if (seed >= 0 && seed <= 9007199254740992.0) setRandomSeed(static_cast<uint64_t>(seed));
}

// What the page shows, as JSON (page_state.h): for tests and the
// benchmark page. The caller frees it.
EMSCRIPTEN_KEEPALIVE char* saltlab_state() {
  if (!app) return nullptr;
  std::string text = pageState(*app->stage, *app->view);
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
  return out;
}

}  // extern "C"

// "--seed=N" (a test replaying the desktop render tool's scripts): the
// random numbers start from N, before the lessons are made.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--seed=", 0) == 0) saltlab_seed(std::strtod(a.c_str() + 7, nullptr));
  }
  app = new WebApp;  // lives as long as the page
  Services services;
  services.browser = &app->browser;
  services.files = &app->files;
  services.makeMonitor = [](const std::string& url) { return makeFetchMonitor(url); };
  services.makeWebPanel = []() -> std::unique_ptr<WebPanel> {
    if (!app || !app->view) return nullptr;
    return makeFramePanel(*app->view);
  };
  services.makeTextEntry = [](const std::string& name, int maxCharacters) -> std::unique_ptr<TextEntry> {
    if (!app || !app->view) return nullptr;
    return makePageTextEntry(*app->view, name, maxCharacters);
  };
  app->media = makePageMedia(webClassroomSettings(&services.classroomNotice));
  services.media = app->media.get();
  app->stage = std::make_shared<mobileapp>(app->clock, services, Addresses::fromBuild());
  app->view = std::make_unique<WebStage>(*app->stage);
  placeVideoViewsOver(*app->view);
  app->view->onGeometryChanged = [] {
    placeFramePanels();
    placeVideoViews();
    placeTextEntries();
  };
  return 0;
}
