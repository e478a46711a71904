// The real availability monitor against a small HTTP server on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/real_services.h"
#include "platform/testing/hostile_server.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

// Answers each request by its method; `silent` accepts and never answers.
class LoopbackServer {
 public:
  // The field order is part of the contract: the test tables fill it by position, so {405, 200,
  // false} refuses HEAD, answers GET with 200 and does reply. With `redirect` left empty, a 302
  // status goes out without a Location header.
  struct Replies {
    int head = 200, get = 200;
    bool silent = false;
    // Where a request for `path` is sent on (a 302 with that Location);
    // empty: answered with the status above.
    std::function<std::string(const std::string& path, uint16_t port)> redirect = {};
  };
  explicit LoopbackServer(Replies replies) : replies_(replies) {}
  ~LoopbackServer() { stop(); }

  // The first call binds port 0, which makes the kernel pick a free port, and getsockname reads
  // the choice back into port_. A later call after stop() binds that same port, so a URL handed
  // out earlier stays valid across a restart. Returns false if bind or listen fails, and then no
  // thread is started.
  bool start() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    // The server closes its connections itself, which can leave them in TIME_WAIT; without this
    // option a restart on the same port could fail to bind.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0) {
      close(fd_);
      return false;
    }
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Must be cleared before the thread starts: after a stop() it is still true, and serve() would
    // return at once.
    quit_ = false;
    thread_ = std::thread([this] { serve(); });
    return true;
  }

  // A second call, or the destructor after an explicit stop, finds no joinable thread and returns,
  // so the descriptors are closed just once. The join comes before the closing because serve()
  // uses fd_ and held_ without a lock.
  void stop() {
    if (!thread_.joinable()) return;
    quit_ = true;
    thread_.join();
    close(fd_);
    for (int c : held_) close(c);
    held_.clear();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Any name other than "HEAD" gives the GET count. The counts run on across a stop and restart.
  int requests(const std::string& method) const { return method == "HEAD" ? heads_ : gets_; }

 private:
  // Runs on thread_ and handles one connection at a time, one request per connection.
  void serve() {
    while (!quit_) {
      pollfd p{fd_, POLLIN, 0};
      // The 20 ms limit lets the loop look at quit_ again while nobody connects; a blocking accept
      // would leave stop() stuck in its join.
      if (poll(&p, 1, 20) <= 0) continue;
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[1024];
      // The headers may arrive in several pieces, so reading goes on to the blank line that ends
      // them. Half a second without data, an end of stream or an error ends it early, and what has
      // arrived is judged by its first word.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 500) <= 0) break;
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
        // A TLS handshake does not begin with a capital letter, so it is dropped at once instead
        // of after the 500 ms wait for more data.
        if (request[0] < 'A' || request[0] > 'Z') break;
      }
      bool head = request.rfind("HEAD ", 0) == 0, get = request.rfind("GET ", 0) == 0;
      if (!head && !get) {  // not plain HTTP (a TLS handshake, say): hang up
        close(c);
        continue;
      }
      (head ? heads_ : gets_)++;
      if (replies_.silent) {
        // Kept open so that the client meets silence and has to time out; closing here would show
        // it a dropped connection instead. stop() closes these.
        held_.push_back(c);
        continue;
      }
      // For "GET /hop/3 HTTP/1.1", `from` is 4 and the next space is at 10, so the path is the 6
      // characters "/hop/3".
      size_t from = request.find(' ') + 1;
      std::string path = request.substr(from, request.find(' ', from) - from);
      std::string location = replies_.redirect ? replies_.redirect(path, port_) : std::string();
      // A redirect target overrides the configured status for HEAD and GET alike.
      int status = !location.empty() ? 302 : head ? replies_.head : replies_.get;
      std::string body = head ? "" : "hello";
      std::string reply = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n" +
                          (location.empty() ? "" : "Location: " + location + "\r\n") + "Connection: close\r\n\r\n" +
                          body;
      (void)!send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(c);
    }
  }

  Replies replies_;
  int fd_ = -1;
  uint16_t port_ = 0;
  // Atomic because the test's thread and the server thread both use these while serving goes on.
  std::atomic<bool> quit_{false};
  std::atomic<int> heads_{0}, gets_{0};
  std::thread thread_;
  std::vector<int> held_;
};

// At this interval the 300 ms of steady answers below leave room for several probes.
constexpr MonitorTiming kQuick{.intervalMs = 60, .timeoutMs = 400};

// Records available() at each status callback, so `reports` is the sequence of states announced.
// The callback captures `this`, so a Watch has to stay where it was built.
struct Watch {
  std::unique_ptr<AvailabilityMonitor> monitor;
  std::vector<bool> reports;
  explicit Watch(const std::string& url, MonitorTiming timing = kQuick) {
    monitor = makeHttpMonitor(url, timing);
    monitor->onStatus = [this] { reports.push_back(monitor->available()); };
  }
  // `n` is the total since construction, not the number of new reports: after one report,
  // waitFor(2) waits for one more.
  bool waitFor(size_t n, int ms = 5000) {
    return runEventsUntil([&] { return reports.size() >= n; }, ms);
  }
};

TEST(HttpMonitor, FollowsTheServerGoingAndComingBack) {
  ensureToolkit();
  LoopbackServer server({});
  ASSERT_TRUE(server.start());
  Watch w(server.url());
  w.monitor->start();
  EXPECT_TRUE(w.reports.empty());  // reports come from the event loop, never inside start()
  EXPECT_TRUE(w.monitor->running());
  ASSERT_TRUE(w.waitFor(1));
  EXPECT_TRUE(w.reports[0]);

  // Steady answers give no further reports.
  runEventsUntil([] { return false; }, 300);
  EXPECT_EQ(w.reports.size(), 1u);
  // Shows that probing went on during the quiet time, so the single report means unchanged results
  // were not announced again.
  EXPECT_GE(server.requests("HEAD"), 2);

  server.stop();
  ASSERT_TRUE(w.waitFor(2));
  EXPECT_FALSE(w.reports[1]);
  EXPECT_FALSE(w.monitor->available());
  EXPECT_TRUE(w.monitor->running());

  ASSERT_TRUE(server.start());  // same port again
  ASSERT_TRUE(w.waitFor(3));
  EXPECT_TRUE(w.reports[2]);
  runEventsUntil([] { return false; }, 200);
  EXPECT_EQ(w.reports, (std::vector<bool>{true, false, true}));
}

TEST(HttpMonitor, FirstResultByServerBehaviour) {
  ensureToolkit();
  struct Case {
    const char* name;
    LoopbackServer::Replies replies;
    bool available;
    bool askedWithGet;
  };
  // GET is expected only after HEAD got an error status (405, 501, 404, 503); a 200, a 302 or a
  // timeout settles the result without it.
  const Case cases[] = {
      {"answers HEAD", {200, 200, false}, true, false},
      {"redirect with nowhere to go", {302, 302, false}, false, false},
      {"refuses HEAD, answers GET", {405, 200, false}, true, true},
      {"not implemented HEAD, answers GET", {501, 200, false}, true, true},
      {"errors on both", {404, 404, false}, false, true},
      {"server error on both", {503, 503, false}, false, true},
      {"never answers", {200, 200, true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.replies);
    ASSERT_TRUE(server.start());
    // The long interval keeps later probes out of the way, and the short timeout lets the silent
    // case finish quickly.
    Watch w(server.url(), {.intervalMs = 5000, .timeoutMs = 300});
    w.monitor->start();
    ASSERT_TRUE(w.waitFor(1));
    EXPECT_EQ(w.reports[0], c.available);
    EXPECT_EQ(server.requests("GET") > 0, c.askedWithGet);
  }
}

// Only an answer at the end of a sound chain of redirects counts: a loop, a
// chain too long, or a way out to another scheme or to a server that does
// not speak the protocol means the address is not reachable.
TEST(HttpMonitor, ARedirectThatGoesWrongIsUnavailable) {
  ensureToolkit();
  // `last` is the number of redirects before an answer. With hops(3), "/" counts as 0 and leads to
  // /hop/1, /hop/2 and /hop/3, where the empty string means a plain 200. The tables put the limit
  // between 10 and 11.
  auto hops = [](int last) {
    return [last](const std::string& path, uint16_t) -> std::string {
      int n = path.rfind("/hop/", 0) == 0 ? std::atoi(path.c_str() + 5) : 0;
      return n < last ? "/hop/" + std::to_string(n + 1) : "";
    };
  };
  // Keeps the server's own port, so the https case reaches a listener that speaks only plain HTTP
  // and hangs up on the handshake.
  auto to = [](const std::string& scheme) {
    return [scheme](const std::string&, uint16_t port) { return scheme + "://127.0.0.1:" + std::to_string(port) + "/"; };
  };
  struct Case {
    const char* name;
    std::function<std::string(const std::string&, uint16_t)> redirect;
    bool available;
  };
  const Case cases[] = {
      {"three hops to an answer", hops(3), true},
      {"redirect loop", [](const std::string& path, uint16_t) { return path; }, false},
      {"ten hops", hops(10), true},
      {"eleven hops", hops(11), false},
      {"sixty hops", hops(60), false},
      {"to a local file", [](const std::string&, uint16_t) { return std::string("file:///etc/passwd"); }, false},
      {"to ftp", to("ftp"), false},
      {"to https on the plain port", to("https"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server({.redirect = c.redirect});
    ASSERT_TRUE(server.start());
    Watch w(server.url(), {.intervalMs = 5000, .timeoutMs = 2000});
    w.monitor->start();
    ASSERT_TRUE(w.waitFor(1));
    EXPECT_EQ(w.reports[0], c.available);
  }
}

// A server that never stops answering, or never finishes: the probe takes
// a bounded answer, hangs up within its deadline and counts it as no answer.
TEST(HttpMonitor, AnEndlessOrTricklingAnswerIsCutAndUnavailable) {
  ensureToolkit();
  using Mode = HostileHttpServer::Mode;
  // `available` defaults to false, so only the row expecting success has to spell it out.
  struct Case {
    const char* name;
    Mode mode;
    int head, get;
    bool available = false;
  };
  const Case cases[] = {
      {"endless body after a refused GET", Mode::endlessBody, 405, 500},
      {"endless body after a refused HEAD", Mode::endlessBody, 404, 404},
      // The status is the answer; the body is not waited for.
      {"endless body after a good GET", Mode::endlessBody, 405, 200, true},
      {"endless header lines", Mode::endlessHeaders, 200, 200},
      {"a status line a byte at a time", Mode::trickle, 200, 200},
      {"a redirect loop", Mode::redirectLoop, 302, 302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileHttpServer server(c.mode, c.head, c.get);
    // The interval is far longer than the 6 s wait, so the byte and request counts below belong to
    // one probe.
    Watch w(server.url(), {.intervalMs = 60000, .timeoutMs = 1000});
    auto began = std::chrono::steady_clock::now();
    w.monitor->start();
    ASSERT_TRUE(w.waitFor(1, 6000));
    EXPECT_EQ(w.reports[0], c.available);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2500)) << "within the probe's deadline";
    // What the client took is the cap and what the loopback buffers hold.
    EXPECT_LT(server.sent(), size_t(32) << 20);
    EXPECT_LE(server.requests(), 2 + 11) << "HEAD, GET and at most ten redirects";
  }
}

TEST(HttpMonitor, NothingListeningIsUnavailable) {
  ensureToolkit();
  LoopbackServer server({});
  ASSERT_TRUE(server.start());
  std::string url = server.url();
  // The port was in use a moment ago and is now closed, which gives a well-formed address where a
  // connection is refused.
  server.stop();
  Watch w(url);
  w.monitor->start();
  ASSERT_TRUE(w.waitFor(1));
  EXPECT_FALSE(w.reports[0]);
}

}  // namespace
