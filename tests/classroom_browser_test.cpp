// The classroom in a browser: the browser's transport (platform/web/
// classroom_*.js) against the desktop client it must meet. Its protocol
// pieces are asked through node and compared with the desktop's; then one
// room on a real classroom server holds a desktop pupil and Debian's
// chromium with a fake camera, inside a private network namespace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/class_code.h"
#include "platform/services/janus_messages.h"
#include "platform/services/janus_session.h"
#include "platform/services/real_services.h"
#include "platform/testing/media_participant.h"
#include "platform/testing/media_server.h"
#include "tests/private_network.h"
#include "tests/subprocess.h"

using namespace saltlab;

namespace {

const std::string kBrowserDir = std::string(SALTLAB_SOURCE_DIR) + "/tests/browser";

std::string node() { return testproc::findOnPath("node"); }

// A line of words: its first word, and NAME=VALUE words by name (the last
// one, "line", runs to the end).
struct Words {
  explicit Words(const std::string& text) : raw(text) {
    std::istringstream in(text);
    in >> first;
    rest.push_back(first);
    std::string w;
    while (in >> w) rest.push_back(w);
    size_t at = text.find(" line=");
    if (text.rfind("line=", 0) == 0) at = 0;
    else if (at != std::string::npos) ++at;
    std::string head = at == std::string::npos ? text : text.substr(0, at);
    if (at != std::string::npos) named["line"] = text.substr(at + 5);
    std::istringstream words(head);
    while (words >> w)
      if (size_t eq = w.find('='); eq != std::string::npos) named[w.substr(0, eq)] = w.substr(eq + 1);
  }
  std::string get(const std::string& name) const {
    auto at = named.find(name);
    return at == named.end() ? "" : at->second;
  }
  double number(const std::string& name) const { return std::atof(get(name).c_str()); }
  std::string raw;
  std::string first;
  std::vector<std::string> rest;
  std::map<std::string, std::string> named;
};

// Each query's answer from the browser's protocol module, in order.
std::vector<Words> askBrowserProtocol(const std::vector<std::string>& queries) {
  std::string input;
  for (auto& q : queries) input += q + "\n";
  std::string file = testing::TempDir() + "protocol_queries.jsonl";
  FILE* f = fopen(file.c_str(), "w");
  fwrite(input.data(), 1, input.size(), f);
  fclose(f);
  auto done = testproc::runToEnd({"sh", "-c", "exec \"$0\" \"$1\" < \"$2\"", node(), kBrowserDir + "/protocol_check.js", file},
                                 testproc::environmentWith({}));
  std::vector<Words> answers;
  size_t at = 0;
  while (at < done.out.size()) {
    size_t end = done.out.find('\n', at);
    if (end == std::string::npos) end = done.out.size();
    answers.emplace_back(done.out.substr(at, end - at));
    at = end + 1;
  }
  if (answers.size() != queries.size()) ADD_FAILURE() << "node said: " << done.out << done.err;
  return answers;
}

// `s` as a JSON string.
std::string quoted(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\', q += c;
    else if (static_cast<unsigned char>(c) < 0x20) {
      char u[8];
      snprintf(u, sizeof u, "\\u%04x", c);
      q += u;
    } else q += c;
  }
  return q + "\"";
}

}  // namespace

// A browser pupil must land in the desktop pupils' room behind the same
// pin, read the server's messages as strictly, and wait as long before
// trying again.
TEST(ClassroomBrowser, ProtocolAgreesWithTheDesktopClient) {
  if (node().empty()) GTEST_SKIP() << "node is not installed: the browser's protocol cannot be checked";
  const std::vector<std::pair<std::string, std::string>> classes = {
      {"video chat", ""}, {"video chat", "k7 q2 lab"}, {"video chat", "  K7 Q2 LAB "}, {"chemistry 4b", "k7 q2 lab"},
      {"video chat", "élève"}, {"video chat", "abc"}, {"video chat", std::string(33, 'x')},
  };
  const std::vector<std::string> messages = {
      R"({"janus":"success","transaction":"t1","data":{"id":12}})",
      R"({"janus":"event","sender":5,"transaction":"t2","plugindata":{"plugin":"janus.plugin.videoroom","data":{"videoroom":"joined","room":7,"id":9,"private_id":3,"publishers":[{"id":4,"display":"remotevideo"}]}},"jsep":{"type":"offer","sdp":"v=0"}})",
      R"({"janus":"event","sender":5,"plugindata":{"plugin":"janus.plugin.videoroom","data":{"videoroom":"event","unpublished":"ok"}}})",
      R"({"janus":"error","transaction":"t3","error":{"code":458,"reason":"no such session"}})",
      R"({"janus":"hangup","sender":5,"reason":"DTLS alert"})",
      R"({"janus":"ack","transaction":"t4"})",
      // Refused, each for one wrong field.
      R"({"janus":"success","data":{"id":0}})",
      R"({"janus":"success","data":{"id":9007199254740992}})",
      R"({"janus":"success","data":{"id":1.5}})",
      R"({"janus":"event","sender":5})",
      R"({"janus":"event","plugindata":{"plugin":"janus.plugin.echotest","data":{}}})",
      R"({"janus":"event","plugindata":{"plugin":"janus.plugin.videoroom","data":{"videoroom":"joined","room":7}}})",
      R"({"janus":"event","plugindata":{"plugin":"janus.plugin.videoroom","data":{"videoroom":"event","publishers":[{"display":"x"}]}}})",
      R"({"janus":"event","plugindata":{"plugin":"janus.plugin.videoroom","data":{"videoroom":"event","error_code":"433"}}})",
      R"({"janus":"success","jsep":{"type":"pranswer","sdp":"v=0"}})",
      R"({"janus":"success","jsep":{"type":"offer","sdp":""}})",
      R"({"janus":"error"})",
      R"({"janus":"surprise"})",
      R"({"janus":"success","transaction":")" + std::string(257, 't') + R"("})",
      R"({"janus":"success","transaction":"t5","padding":")" + std::string(70000, ' ') + R"("})",
      R"([1,2])",
      R"({"janus":"success")",
  };
  const std::vector<std::vector<double>> waits = {{1, 500, 30000, 0}, {4, 500, 30000, 1}, {12, 500, 30000, 0.5}, {0, 200, 2000, 0.3}};

  std::vector<std::string> queries;
  for (auto& [group, code] : classes) queries.push_back(R"({"keys":[)" + quoted(group) + "," + quoted(code) + "]}");
  for (auto& m : messages) queries.push_back(R"({"parse":)" + quoted(m) + "}");
  for (auto& w : waits)
    queries.push_back(R"({"wait":[)" + std::to_string(w[0]) + "," + std::to_string(w[1]) + "," + std::to_string(w[2]) + "," +
                      std::to_string(w[3]) + "]}");
  auto answers = askBrowserProtocol(queries);
  ASSERT_EQ(answers.size(), queries.size());

  size_t i = 0;
  for (auto& [group, code] : classes) {
    const Words& a = answers[i++];
    auto normal = media::normalisedClassCode(code);
    ASSERT_EQ(a.first == "refused", !normal) << "code \"" << code << "\"";
    if (!normal) continue;
    media::ClassKeys k = media::classKeys(group, *normal);
    ASSERT_EQ(a.rest.size(), 3u);
    EXPECT_EQ(a.rest[1], std::to_string(k.room)) << group << " / " << code;
    EXPECT_EQ(a.rest[2], k.pin.empty() ? "-" : k.pin) << group << " / " << code;
  }
  const char* kinds[] = {"success", "error", "ack", "event", "webrtcup", "media", "hangup", "slowlink", "detached", "timeout", "trickle"};
  const char* rooms[] = {"joined", "event", "attached", "success", "destroyed", "other"};
  for (auto& m : messages) {
    const Words& a = answers[i++];
    std::string why;
    auto desktop = media::parseServerMessage(m, &why);
    ASSERT_EQ(a.first != "refused", desktop.has_value()) << m.substr(0, 200) << "\n desktop: " << why;
    if (!desktop) continue;
    std::vector<std::string> expected = {
        "parse", kinds[int(desktop->type)], desktop->room ? rooms[int(desktop->room->what)] : "-",
        std::to_string(desktop->room ? desktop->room->publishers.size() : 0),
        desktop->jsep ? (desktop->jsep->type == media::Jsep::Type::Offer ? "offer" : "answer") : "-"};
    EXPECT_EQ(a.rest, expected) << m;
  }
  for (auto& w : waits)
    EXPECT_NEAR(std::atof(answers[i++].rest.at(1).c_str()), media::reconnectWaitMs(int(w[0]), w[1], w[2], w[3]), 1e-6);
}

namespace {

constexpr uint32_t kRed = 0xC03030;
constexpr const char* kCode = "k7 q2 lab";

MediaSettings throughServer(MediaSettings s, const std::string& url) {
  s.transport = MediaSettings::Transport::Server;
  s.serverUrl = url;
  s.reconnectFirstMs = 200;
  s.reconnectLongestMs = 2000;
  return s;
}

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The browser half, run by node: its lines of JSON, read as they come.
class BrowserPupil {
 public:
  // `mode`: "page" (the transport's own page) or "lessons" (the web build's
  // lessons in `site`, walked to their classroom).
  bool start(const std::string& mode, const std::string& serverUrl, const std::string& code, uint32_t expected,
             std::string* why, const std::string& site = "") {
    int out[2];
    if (pipe(out) != 0) return *why = "no pipe", false;
    char hex[8];
    snprintf(hex, sizeof hex, "%06X", expected);
    // Ended (SIGTERM) when this test lets go of it: it closes chromium then.
    pid_ = testproc::spawn({node(), kBrowserDir + "/classroom_driver.js", mode, serverUrl, code, hex, "180", site, turnFile()},
                           testproc::environmentWith({"PUPPETEER_SKIP_DOWNLOAD=1"}), out[1]);
    close(out[1]);
    fd_ = out[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
    return pid_ > 0 || (*why = "cannot start node", false);
  }
  ~BrowserPupil() {
    if (fd_ >= 0) close(fd_);
    testproc::stop(pid_);
    std::remove(turnFile().c_str());
  }
  // Reads what has come; the newest state line.
  const Words& poll() {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) pending_.append(buf, size_t(n));
    size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
      std::string text = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (text.rfind("skip=", 0) == 0) skip_ = text.substr(5);
      else if (text.rfind("error=", 0) == 0) error_ = text.substr(6);
      else if (text.rfind("joined=", 0) == 0) last_ = Words(text);
    }
    return last_;
  }
  bool joined() { return poll().get("joined") == "1"; }
  bool sees(double near) { return poll().get("remote") == "1" && last_.number("near") > near; }
  int timesShown() { return int(poll().number("shown")); }
  std::string line() { return poll().get("line"); }
  std::string last() { return poll().raw; }
  double cpu() { return poll().number("cpu"); }
  bool placed() { return poll().get("placed") == "1"; }
  // Turns the phone to portrait (the lessons); whether it has turned.
  std::string turnFile() const { return testing::TempDir() + "turn-" + std::to_string(getpid()); }
  void turn() { fclose(fopen(turnFile().c_str(), "w")); }
  bool turned() { return poll().get("turned") == "1"; }
  std::string said() {
    std::string s = poll().get("said");
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
  }
  const std::string& skip() const { return skip_; }
  const std::string& error() const { return error_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string pending_, skip_, error_;
  Words last_{""};
};

}  // namespace

// Milliseconds from now until the browser shows the desktop's picture and
// the desktop the browser's (-1: not within the media deadline).
struct FirstPictures {
  double browserSaw = -1, desktopSaw = -1;
};
FirstPictures firstPictures(BrowserPupil& browser, MediaParticipant& desktop) {
  const auto joined = std::chrono::steady_clock::now();
  FirstPictures saw;
  runEventsUntil(
      [&] {
        if (saw.browserSaw < 0 && browser.sees(0.3)) saw.browserSaw = msSince(joined);
        if (saw.desktopSaw < 0 && desktop.seesPictures() && desktop.received().framesShown > 3)
          saw.desktopSaw = msSince(joined);
        return saw.browserSaw >= 0 && saw.desktopSaw >= 0;
      },
      mediaDeadlineMs(10000));
  return saw;
}

// One room, two clients: a desktop pupil and a browser pupil of the class
// see each other within 3 s of both joining; a stranger without the code
// sees nothing; and both come back after the server is killed and started again.
TEST(ClassroomBrowser, OneRoomTwoClients) {
  if (TestMediaServer::program().empty()) GTEST_SKIP() << "the media server (janus) is not installed";
  if (node().empty()) GTEST_SKIP() << "node is not installed";
  if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "Debian's chromium is not installed";
  if (!std::filesystem::exists(std::string(SALTLAB_SOURCE_DIR) + "/tools/web-tests/node_modules/puppeteer-core"))
    GTEST_SKIP() << "puppeteer-core is not installed (tools/setup-debian runs npm ci in tools/web-tests)";
  RUN_IN_PRIVATE_NETWORK_WITH(prepareIceNetwork);
  TestMediaServer server("video chat", kCode);
  std::string why;
  ASSERT_TRUE(server.start(&why)) << why;

  MediaParticipant desktop(throughServer(testDevices(kRed, 440), server.url()));
  desktop.join("video chat", "remotevideo", kCode);
  BrowserPupil browser;
  ASSERT_TRUE(browser.start("page", server.url(), kCode, kRed, &why)) << why;
  auto inRoom = [&] {
    bool d = std::find(desktop.outReports.begin(), desktop.outReports.end(), MediaStatus::StreamConnected) !=
             desktop.outReports.end();
    return d && browser.joined();
  };
  // Chromium's start is not the classroom's: it may take a while here.
  bool bothIn = runEventsUntil([&] { return inRoom() || !browser.skip().empty() || !browser.error().empty(); }, 60000);
  if (!browser.skip().empty()) GTEST_SKIP() << browser.skip();
  ASSERT_TRUE(browser.error().empty()) << browser.error();
  ASSERT_TRUE(bothIn) << "both never joined; the page says: " << browser.line() << "\n"
                      << server.logTail();
  const auto [browserSaw, desktopSaw] = firstPictures(browser, desktop);
  std::cout << "browser sees the desktop pupil " << browserSaw << " ms after both joined; the desktop sees the browser "
            << desktopSaw << " ms after\n";
  ASSERT_GE(browserSaw, 0) << "the browser never showed the desktop's picture; its page says: "
                           << browser.line() << "\n" << server.logTail();
  ASSERT_GE(desktopSaw, 0) << "the desktop never showed the browser's picture\n" << server.logTail();
  EXPECT_LT(browserSaw, mediaDeadlineMs(3000));
  EXPECT_LT(desktopSaw, mediaDeadlineMs(3000));

  // A stranger knows the server and the group but not the code.
  MediaParticipant stranger(throughServer(testDevices(0x30A040, 550), server.url()));
  stranger.join("video chat", "remotevideo");
  runEventsUntil([] { return false; }, 2000);
  EXPECT_EQ(stranger.received().framesShown, 0u) << "the stranger sees the class";
  EXPECT_TRUE(browser.sees(0.3)) << "the browser shows the class's pupil, not the stranger";

  // What the browser pupil's chromium (all its processes) uses in the
  // class, over its last seconds.
  std::cout << "chromium (every process) uses " << browser.cpu() * 100 << " % of a core in the class\n";

  int shownBefore = browser.timesShown();
  auto desktopFrames = desktop.received().framesShown;
  server.kill();
  ASSERT_TRUE(server.start(&why)) << why;
  auto restarted = std::chrono::steady_clock::now();
  double browserBack = -1, desktopBack = -1;
  runEventsUntil(
      [&] {
        if (browserBack < 0 && browser.timesShown() > shownBefore && browser.sees(0.3)) browserBack = msSince(restarted);
        if (desktopBack < 0 && desktop.received().framesShown > desktopFrames + 10) desktopBack = msSince(restarted);
        return browserBack >= 0 && desktopBack >= 0;
      },
      mediaDeadlineMs(20000));
  std::cout << "after the server's restart the browser sees the desktop again in " << browserBack
            << " ms, the desktop the browser in " << desktopBack << " ms\n";
  EXPECT_GE(browserBack, 0) << "the browser never came back; its page says: " << browser.line()
                            << "\n" << server.logTail();
  EXPECT_GE(desktopBack, 0) << "the desktop never came back\n" << server.logTail();
}

// The same meeting from the web build's own classroom page, reached by
// touch through the lessons, the class code typed into its field: the
// lessons' classroom drives the browser's transport, and the remote video
// lies over the stage where its display is.
// Without a classroom server set up, the page says (and speaks) that it
// needs one. Run by ctest as Web.ClassroomMeetsADesktopPupil, after the web
// build (SALTLAB_WEB_SITE names its folder).
TEST(ClassroomBrowser, LessonsClassroomMeetsADesktopPupil) {
  const char* site = std::getenv("SALTLAB_WEB_SITE");
  if (!site || !std::filesystem::exists(std::string(site) + "/saltlab.wasm"))
    GTEST_SKIP() << "no web build named by SALTLAB_WEB_SITE (ctest runs this as Web.ClassroomMeetsADesktopPupil)";
  if (TestMediaServer::program().empty()) GTEST_SKIP() << "the media server (janus) is not installed";
  if (node().empty()) GTEST_SKIP() << "node is not installed";
  if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "Debian's chromium is not installed";
  RUN_IN_PRIVATE_NETWORK_WITH(prepareIceNetwork);
  std::string why;
  {
    BrowserPupil alone;
    ASSERT_TRUE(alone.start("lessons", "", "", kRed, &why, site)) << why;
    const std::string notice = "this classroom needs a classroom server";
    // Said when the page is built, and again once joining has found no server.
    auto saidAfterJoining = [&] {
      std::string s = alone.said();
      size_t joining = s.find("joining the classroom");
      return joining != std::string::npos && s.find(notice, joining) != std::string::npos;
    };
    bool said = runEventsUntil(
        [&] {
          return (saidAfterJoining() && alone.line().find(notice) != std::string::npos) || !alone.skip().empty() ||
                 !alone.error().empty();
        },
        90000);
    if (!alone.skip().empty()) GTEST_SKIP() << alone.skip();
    ASSERT_TRUE(alone.error().empty()) << alone.error();
    EXPECT_TRUE(said) << "without a server, after joining, the page shows and speaks: " << alone.last();
  }

  // The class's room as a school sets it up; the browser pupil types the
  // code into the page's field, and its browser derives the room and pin.
  TestMediaServer server("video chat", kCode);
  ASSERT_TRUE(server.start(&why)) << why;
  MediaParticipant desktop(throughServer(testDevices(kRed, 440), server.url()));
  desktop.join("video chat", "remotevideo", kCode);
  BrowserPupil browser;
  ASSERT_TRUE(browser.start("lessons", server.url(), kCode, kRed, &why, site)) << why;
  bool bothIn = runEventsUntil([&] { return browser.joined() || !browser.error().empty(); }, 90000);
  ASSERT_TRUE(browser.error().empty()) << browser.error();
  ASSERT_TRUE(bothIn) << "the lessons' classroom never joined; it says: " << browser.line() << "\n" << server.logTail();
  const auto [browserSaw, desktopSaw] = firstPictures(browser, desktop);
  std::cout << "lessons in the browser: the desktop pupil shows " << browserSaw << " ms after joining; the desktop sees "
            << "the browser " << desktopSaw << " ms after\n";
  ASSERT_GE(browserSaw, 0) << "the lessons never showed the desktop's picture; the page: " << browser.last();
  EXPECT_GE(desktopSaw, 0) << "the desktop never showed the browser's picture";
  EXPECT_LT(browserSaw, mediaDeadlineMs(3000));
  EXPECT_TRUE(browser.placed()) << "the remote video is not where the stage has its display";
  // In the class for a while: what chromium (all its processes) uses then,
  // over its last eight seconds.
  runEventsUntil([] { return false; }, 9000);
  std::cout << "chromium (every process) with the lessons uses " << browser.cpu() * 100 << " % of a core in the class\n";
  // The phone turned to portrait: the videos follow their displays.
  browser.turn();
  EXPECT_TRUE(runEventsUntil([&] { return browser.turned() && browser.placed() && browser.sees(0.3); }, 5000))
      << "after turning the phone the remote video is not on its display: " << browser.last();
}
