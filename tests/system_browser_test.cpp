// The system browser service and the real application end to end, with a
// recording stand-in for the desktop's opener first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/mobileapp.h"
#include "platform/diagnostics.h"
#include "platform/testing/inert_services.h"
#include "platform/services/real_services.h"
#include "platform/toolkit.h"
#include "subprocess.h"
#include "virtual_display.h"

using namespace saltlab;
namespace fs = std::filesystem;

namespace {

// A folder with an `xdg-open` that appends its argument count and
// arguments, one a line, to a record file.
struct FakeOpener {
  fs::path dir, record;
  explicit FakeOpener(const std::string& tag) {
    dir = fs::temp_directory_path() / ("saltlab-opener-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    record = dir / "opened.txt";
    fs::path script = dir / "bin" / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << record.string() << "'\n";
    chmod(script.c_str(), 0755);
  }
  ~FakeOpener() { fs::remove_all(dir); }
  std::string path() const { return (dir / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""); }
  std::string recorded() const {
    std::ifstream in(record);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool waitForRecord(int ms) const {
    for (int i = 0; i < ms / 20; ++i) {
      if (!recorded().empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !recorded().empty();
  }
};

TEST(SystemBrowser, OnlyWebAndMailAddressesGoOut) {
  ensureToolkit();
  FakeOpener opener("unit");
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", opener.path().c_str(), 1);
  std::vector<std::string> log;
  DiagnosticCapture capture([&](const std::string& l) { log.push_back(l); });

  struct Case {
    std::string url;
    bool goes;
    std::string handedOver = {};  // when it differs from `url`
  };
  const Case cases[] = {
      {"https://talk.example.test/chem/", true},
      {"HTTP://talk.example.test/", true, "http://talk.example.test/"},
      {"mailto:teacher@example.test", true},
      // Characters a shell would act on stay inside the one argument.
      {"https://talk.example.test/x?q=$(touch%20x);y&z=1", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"ftp://files.example.test/", false},
      {"saltlab-custom://open", false},
      {"https://", false},
      {"-a https://talk.example.test/", false},
      {"http://pupil:pw@talk.example.test/", false},
      {"https://talk.example.test/" + std::string(2100, 'a'), false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    fs::remove(opener.record);
    log.clear();
    SystemBrowser().open(c.url);
    if (c.goes) {
      ASSERT_TRUE(opener.waitForRecord(5000));
      std::string rec = opener.recorded();
      // exactly one argument, the address itself
      EXPECT_EQ(rec, "1\n" + (c.handedOver.empty() ? c.url : c.handedOver) + "\n");
      EXPECT_TRUE(log.empty());
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_EQ(opener.recorded(), "");
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0], logLine("browser: refused to open " + shownAddress(c.url)));
    }
  }
  EXPECT_FALSE(fs::exists("x"));
  setenv("PATH", oldPath.c_str(), 1);
}

// A page that asks for addresses in a loop starts the opener once a
// second at most; the rest is dropped and logged once.
TEST(SystemBrowser, TheOpenerStartsAtMostOnceASecond) {
  ensureToolkit();
  FakeOpener opener("rate");
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", opener.path().c_str(), 1);
  std::vector<std::string> log;
  DiagnosticCapture capture([&](const std::string& l) { log.push_back(l); });
  SystemBrowser browser;
  for (int i = 0; i < 200; ++i) browser.open("https://talk.example.test/" + std::to_string(i) + "?pwd=x");
  ASSERT_TRUE(opener.waitForRecord(5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  browser.open("https://talk.example.test/later");
  for (int i = 0; i < 100 && opener.recorded().find("later") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(opener.recorded(), "1\nhttps://talk.example.test/0?pwd=x\n1\nhttps://talk.example.test/later\n");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "browser: opening at most one address a second; dropped https://talk.example.test/1?... and any more");
  setenv("PATH", oldPath.c_str(), 1);
}

// A refused address goes to the log on one line of bounded length: a
// newline in it cannot forge a line of its own, a huge one is cut.
TEST(SystemBrowser, RefusedAddressesAreLoggedOnOneShortLine) {
  ensureToolkit();
  std::vector<std::string> log;
  DiagnosticCapture capture([&](const std::string& l) { log.push_back(l); });
  SystemBrowser().open("file:///x\nsaltlab: monitor: available true\r\x1b[2J");
  SystemBrowser().open("https://" + std::string(1 << 20, 'a') + "\n");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "browser: refused to open file:///x\\nsaltlab: monitor: available true\\r\\x1b[2J");
  EXPECT_LE(log[1].size(), kLogLineBytes + 32);
  EXPECT_EQ(log[1].rfind("browser: refused to open https://aaaa", 0), 0u);
  EXPECT_NE(log[1].find(" ... (" + std::to_string(25 + (1 << 20) + 9) + " bytes)"), std::string::npos) << log[1].substr(480);
}

// Line safety on its own: every control character escaped, the escape
// character too; cuts on a character boundary.
TEST(DiagnosticLog, EscapesControlsAndCutsAtACharacter) {
  struct Case {
    std::string text, logged;
  };
  const std::string longText = std::string(kLogLineBytes - 1, 'a') + "\xC3\xA9";  // ends in a two-byte character
  const Case cases[] = {
      {"plain text: K\xE2\x82\x82" "CO\xE2\x82\x83", "plain text: K\xE2\x82\x82" "CO\xE2\x82\x83"},
      {"a\tb\\n\x7F\x01", "a\\tb\\\\n\\x7f\\x01"},
      {"next\xC2\x85line", "next\\u0085line"},
      {"broken \xE2\x82\nforged", "broken \xE2\x82\\nforged"},
      {longText, std::string(kLogLineBytes - 1, 'a') + " ... (" + std::to_string(kLogLineBytes + 1) + " bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(logLine(c.text), c.logged);
}

// Addresses in the log keep where they lead, never who asks or what they carry.
TEST(DiagnosticLog, AddressesAreShownWithoutCredentialsOrQuery) {
  const struct {
    std::string address, shown;
  } cases[] = {
      {"https://meet.example.test/j/123?pwd=s3cret", "https://meet.example.test/j/123?..."},
      {"https://pupil:pw@meet.example.test/x", "https://meet.example.test/x"},
      {"wss://a:b@c:d@class.example.test:8989/?token=t#frag", "wss://class.example.test:8989/?..."},
      {"https://meet.example.test/a#pwd=1", "https://meet.example.test/a"},
      {"https://meet.example.test/a@b", "https://meet.example.test/a@b"},
      {"mailto:teacher@example.test?subject=hi", "mailto:teacher@example.test?..."},
      {"not an address", "not an address"},
  };
  for (auto& c : cases) EXPECT_EQ(shownAddress(c.address), c.shown) << c.address;
}

// A flood of lines reaches standard error folded and at a bounded rate.
TEST(DiagnosticLog, RepeatsAreFoldedAndEachSourceIsLimited) {
  LogGate gate({.burst = 3, .perSecond = 2, .foldNoteMs = 10000});
  auto take = [&](const std::string& source, const std::string& line, double at) {
    std::string out;
    for (auto& l : gate.take(source, line, at)) out += l + "|";
    return out;
  };
  EXPECT_EQ(take("media", "a", 0), "a|");
  EXPECT_EQ(take("media", "a", 1), "");
  EXPECT_EQ(take("media", "a", 2), "");
  EXPECT_EQ(take("media", "b", 3), "... repeated 2 times|b|");
  EXPECT_EQ(take("media", "c", 4), "c|");
  EXPECT_EQ(take("media", "d", 5), "") << "past the burst";
  EXPECT_EQ(take("files", "e", 6), "e|") << "another source has its own";
  EXPECT_EQ(take("media", "f", 7), "");
  EXPECT_EQ(take("media", "g", 1000), "... 2 lines from media left out|g|") << "two a second come back";
  // A line that goes on repeating is noted while it does.
  EXPECT_EQ(take("files", "h", 2000), "h|");
  std::string notes;
  for (int i = 1; i <= 30000; ++i) notes += take("files", "h", 2000 + i);
  EXPECT_EQ(notes, "... repeated 10000 times|... repeated 10000 times|... repeated 10000 times|");
}

// The real binary on a virtual display: a click on the discussion button
// opens exactly the discussion address, and nothing else is opened.
TEST(EndToEnd, DiscussionButtonOpensTheDiscussionAddress) {
  std::string xvfb = testproc::findOnPath("Xvfb"), xdotool = testproc::findOnPath("xdotool");
  if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "needs Xvfb and xdotool to give real input";
  ensureToolkit();
  std::string binary = applicationDirectory() + "/../saltlab";
  ASSERT_EQ(access(binary.c_str(), X_OK), 0) << binary;

  FakeOpener opener("e2e");
  fs::path home = opener.dir / "home";
  fs::create_directories(home);
  fs::permissions(home, fs::perms::owner_all);

  testproc::VirtualDisplay display(xvfb, 640, 400);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

  auto env = testproc::environmentWith({"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb", "PATH=" + opener.path(),
                                        "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + home.string()});
  pid_t app = testproc::spawn({binary}, env);
  ASSERT_GT(app, 0);

  std::string window = testproc::findAppWindow(xdotool, env);
  testproc::WindowGeometry g;
  if (!window.empty()) {
    // The window goes full screen after it first shows: wait until it fills
    // the display, and then a little for the first frame.
    for (int i = 0; i < 100; ++i) {
      g = testproc::windowGeometry(xdotool, window, env);
      if (g.width == 640 && g.height == 400) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    g = testproc::windowGeometry(xdotool, window, env);
  }
  double ww = g.width, wh = g.height;
  bool ready = !window.empty() && ww > 0 && wh > 0;
  if (ready) {
    // Where the discussion button lies, mapped the way the window maps the stage.
    Clock clock(24);
    InertServices fakes;
    mobileapp layout(clock, fakes.services(), Addresses::fromBuild());
    Rect b = layout.onlineclassroom->bounds(&layout);
    double scale = std::min(ww / layout.stageWidth(), wh / layout.stageHeight());
    double ox = (ww - layout.stageWidth() * scale) / 2, oy = (wh - layout.stageHeight() * scale) / 2;
    int px = static_cast<int>(ox + (b.x + b.width / 2) * scale), py = static_cast<int>(oy + (b.y + b.height / 2) * scale);
    testproc::run({xdotool, "mousemove", "--window", window, std::to_string(px), std::to_string(py), "click", "1"},
                  env);
    opener.waitForRecord(5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // nothing more may follow
  }
  std::string recorded = opener.recorded();
  testproc::stop(app);
  ASSERT_TRUE(ready) << "no saltlab window appeared on " << display.name();
  // A build with no discussion address opens nothing (the button says so).
  std::string discussion = Addresses::fromBuild().discussion;
  EXPECT_EQ(recorded, discussion.empty() ? "" : "1\n" + discussion + "\n");
}

}  // namespace
