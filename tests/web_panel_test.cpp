// The real web panel inside the application: it shows the local page and
// sends a clicked link to the browser service while keeping the local page;
// where the web engine is not installed whole, the lessons open without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/mobileapp.h"
#include "platform/diagnostics.h"
#include "platform/testing/inert_services.h"
#include "platform/services/real_services.h"
#include "platform/toolkit.h"
#include "subprocess.h"

using namespace saltlab;
namespace fs = std::filesystem;

namespace {

struct WebPanelFixture : ::testing::Test {
  Clock clock{24};
  RecordingBrowser browser;
  std::unique_ptr<ApplicationFiles> files;
  std::vector<ScriptedMonitor*> monitors;
  std::unique_ptr<mobileapp> app;
  std::unique_ptr<StageWindowHandle> window;
  std::vector<std::string> log;
  std::unique_ptr<DiagnosticCapture> capture;

  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // The engine's own code fails the sanitizer's new/delete size check when
    // a page goes away; nothing of ours is involved.
    GTEST_SKIP() << "the web engine library trips AddressSanitizer inside its own code";
#endif
    ensureToolkit();
    capture = std::make_unique<DiagnosticCapture>([this](const std::string& l) { log.push_back(l); });
  }
  void TearDown() override {
    if (!capture) return;
    if (app) app->view.reset();  // the view lives in the window: drop it first
    window.reset();
    app.reset();
    runEventsUntil([] { return false; }, 50);
  }

  // Builds the application with the real panel and files from `dirs`, enters
  // the lessons and waits for the panel's page. False (with a skip) where the
  // web engine cannot run here.
  bool enterWith(std::vector<std::string> dirs) {
    files = std::make_unique<ApplicationFiles>(std::move(dirs));
    Services s;
    s.browser = &browser;
    s.files = files.get();
    s.makeMonitor = [this](const std::string&) {
      auto m = std::make_unique<ScriptedMonitor>();
      monitors.push_back(m.get());
      return m;
    };
    s.makeWebPanel = [this] { return makeWebViewPanel(window->window()); };
    app = std::make_unique<mobileapp>(clock, s, Addresses{"https://a.example.test/", "https://b.example.test/",
                                                          "https://a.example.test/"});
    window = std::make_unique<StageWindowHandle>(*app, 640, 400);
    app->onlesson({});
    monitors.at(0)->report(true);
    if (!app->view) {
      ADD_FAILURE() << "no web panel was made";
      return false;
    }
    bool loaded = runEventsUntil([&] { return webPanelLoaded(*app->view); }, 20000);
    if (!loaded) {
      for (auto& l : log)
        if (l.find("page process ended") != std::string::npos) {
          skipReason = "the web engine cannot start here: " + l;
          return false;
        }
      ADD_FAILURE() << "the local page did not load";
      return false;
    }
    return true;
  }
  std::string localUrl() { return files->urlOf(app->local); }
  std::string skipReason;
};

TEST_F(WebPanelFixture, ShowsTheShippedLocalPage) {
  bool entered = enterWith({applicationDirectory() + "/.."});
  if (!skipReason.empty()) GTEST_SKIP() << skipReason;
  if (!entered) return;
  EXPECT_EQ(app->view->location(), localUrl());
  EXPECT_NE(app->local.find("saltlab-"), std::string::npos);
  EXPECT_EQ(webPanelEvaluate(*app->view, "document.title", 5000), "Safe practical work");
  // Every way out of the page is an https link.
  EXPECT_EQ(webPanelEvaluate(*app->view,
                             "String(Array.from(document.links).every(a => a.protocol === 'https:') && "
                             "document.links.length >= 2)",
                             5000),
            "true");
  EXPECT_TRUE(browser.opened.empty());
}

TEST_F(WebPanelFixture, FollowsTheStageAsTheWindowChanges) {
  bool entered = enterWith({applicationDirectory() + "/.."});
  if (!skipReason.empty()) GTEST_SKIP() << skipReason;
  if (!entered) return;
  struct Case {
    int w, h;
    Rect area;
    double zoom;
  };
  const Case cases[] = {
      {640, 400, {20, 20, 320, 50}, 1},
      {1280, 800, {40, 40, 640, 100}, 2},
      {1280, 400, {340, 20, 320, 50}, 1},  // letterboxed: stage centred
      {640, 800, {20, 220, 320, 50}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    window->resize(c.w, c.h);
    runEventsUntil([&] { return webPanelArea(*app->view) == c.area; }, 2000);
    EXPECT_EQ(webPanelArea(*app->view), c.area);
    EXPECT_DOUBLE_EQ(webPanelZoom(*app->view), c.zoom);
  }
}

TEST_F(WebPanelFixture, ClickedLinkGoesToTheBrowserAndThePageStays) {
  // A page of our own whose link points at the loopback address only.
  fs::path dir = fs::temp_directory_path() / ("saltlab-web-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string target = "http://127.0.0.1:9/elsewhere.html";
  std::ofstream(dir / "practical.html")
      << "<!DOCTYPE html><html><body style='margin:0'>"
         "<a id='out' href='"
      << target << "' style='display:inline-block;width:150px;height:40px;background:#ccf'>out</a>"
         "<a id='script' href=\" JavaScript:document.body.innerHTML='replaced'\" "
         "style='display:inline-block;width:150px;height:40px;background:#fcc'>script</a></body></html>";
  bool entered = enterWith({dir.string()});
  if (!skipReason.empty()) {
    fs::remove_all(dir);
    GTEST_SKIP() << skipReason;
  }
  if (entered) {
    // A javascript: link does nothing: the page stays as it was.
    std::string scriptBox = webPanelEvaluate(
        *app->view, "(r => r.left + r.width / 2 + ' ' + (r.top + r.height / 2))(script.getBoundingClientRect())",
        5000);
    double sx = 0, sy = 0;
    ASSERT_EQ(sscanf(scriptBox.c_str(), "%lf %lf", &sx, &sy), 2) << scriptBox;
    ASSERT_TRUE(webPanelClick(*app->view, sx, sy));
    runEventsUntil([] { return false; }, 500);
    EXPECT_EQ(webPanelEvaluate(*app->view, "String(document.getElementById('out') !== null)", 5000), "true");
    EXPECT_TRUE(browser.opened.empty());

    std::string box = webPanelEvaluate(
        *app->view, "(r => r.left + r.width / 2 + ' ' + (r.top + r.height / 2))(out.getBoundingClientRect())",
        5000);
    double x = 0, y = 0;
    ASSERT_EQ(sscanf(box.c_str(), "%lf %lf", &x, &y), 2) << box;
    ASSERT_TRUE(webPanelClick(*app->view, x, y));
    EXPECT_TRUE(runEventsUntil([&] { return !browser.opened.empty(); }, 10000));
    EXPECT_EQ(browser.opened, std::vector<std::string>{target});
    runEventsUntil([] { return false; }, 300);
    EXPECT_EQ(app->view->location(), localUrl());
    EXPECT_EQ(browser.opened.size(), 1u);
    // A cancelled navigation is no error.
    for (auto& l : log) EXPECT_EQ(l.find("failed"), std::string::npos) << l;

    // The continue button takes the panel away.
    app->changeover({});
    EXPECT_FALSE(app->view);
  }
  fs::remove_all(dir);
}

// The web engine ends its process outright when its resources are missing,
// so this runs in a child: the test binary again, building the application
// with the real web panel over a window, as the application binary does.
// The child must enter the lessons, with no panel, and end normally.
TEST(WebEngine, MissingResourcesOpenTheLessonsWithoutThePanel) {
  if (std::getenv("SALTLAB_TEST_ENGINE_CHILD")) {
    ensureToolkit();
    std::vector<std::string> log;
    DiagnosticCapture capture([&](const std::string& l) { log.push_back(l); });
    Clock clock{24};
    RecordingBrowser browser;
    ApplicationFiles files({applicationDirectory() + "/.."});
    std::vector<ScriptedMonitor*> monitors;
    std::unique_ptr<StageWindowHandle> window;
    Services s;
    s.browser = &browser;
    s.files = &files;
    s.makeMonitor = [&](const std::string&) {
      auto m = std::make_unique<ScriptedMonitor>();
      monitors.push_back(m.get());
      return m;
    };
    s.makeWebPanel = [&] { return makeWebViewPanel(window->window()); };
    auto app = std::make_unique<mobileapp>(clock, s, Addresses{"https://a.example.test/", "https://b.example.test/",
                                                               "https://a.example.test/"});
    window = std::make_unique<StageWindowHandle>(*app, 640, 400);
    app->onlesson({});
    monitors.at(0)->report(true);
    EXPECT_FALSE(app->view);
    EXPECT_TRUE(app->output);
    ASSERT_TRUE(app->continued);
    app->changeover({});
    EXPECT_EQ(app->startState(), mobileapp::StartState::Introduction);
    bool told = std::any_of(log.begin(), log.end(), [](const std::string& l) {
      return l.rfind("web panel: the web engine cannot start (no resources in ", 0) == 0;
    });
    EXPECT_TRUE(told);
    window.reset();
    app.reset();
    return;
  }
  fs::path empty = fs::temp_directory_path() / ("saltlab-no-engine-" + std::to_string(getpid()));
  fs::create_directories(empty);
  int status = 0;
  std::string out = testproc::run(
      {"/proc/self/exe", "--gtest_filter=WebEngine.MissingResourcesOpenTheLessonsWithoutThePanel"},
      testproc::environmentWith({"SALTLAB_TEST_ENGINE_CHILD=1", "QTWEBENGINE_RESOURCES_PATH=" + empty.string()}),
      &status);
  fs::remove_all(empty);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n" << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
}

}  // namespace

namespace {

TEST_F(WebPanelFixture, TabReachesThePanelAndItsPageHandsTheKeyboardBack) {
  bool entered = enterWith({applicationDirectory() + "/.."});
  if (!skipReason.empty()) GTEST_SKIP() << skipReason;
  if (!entered) return;
  // The page takes the keyboard as it opens: the ring is on it.
  EXPECT_TRUE(runEventsUntil([&] { return app->focus().focusedNative() != nullptr; }, 2000));
  EXPECT_TRUE(app->focus().ring());
  window->focus();
  app->focus().clear();
  // The strip at the top left comes first in reading order.
  app->keyDown(Key::Tab);
  EXPECT_NE(app->focus().focusedNative(), nullptr);
  EXPECT_TRUE(runEventsUntil([&] { return webPanelHasFocus(*app->view); }, 3000));
  // Tab goes through the page's links and then back to the stage, on to the first topic.
  for (int i = 0; i < 10 && !app->focus().focused(); ++i) {
    webPanelTab(*app->view);
    runEventsUntil([&] { return app->focus().focused() != nullptr; }, 500);
  }
  ASSERT_NE(app->focus().focused(), nullptr);
  EXPECT_EQ(app->focus().focused(), app->qual.get());
  EXPECT_FALSE(webPanelHasFocus(*app->view));
  // The panel is named by its page's title.
  auto nodes = app->focus().nodes();
  EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const AccessibleNode& n) {
    return n.role == AccessibleRole::Native && n.name == "Safe practical work";
  }));
  // Closing the panel takes it out of the order.
  app->changeover({});
  app->focus().clear();
  app->keyDown(Key::Tab);
  EXPECT_EQ(app->focus().focused(), app->qual.get());
}

}  // namespace
