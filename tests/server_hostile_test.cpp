// The classroom client against servers that misbehave on purpose: each is
// given up in bounded time and memory, and comes back no faster than the
// growing wait allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/services/janus_session.h"
#include "platform/services/real_services.h"
#include "platform/testing/hostile_server.h"
#include "platform/testing/process_stats.h"
#include "platform/toolkit.h"

using namespace saltlab;
using namespace saltlab::media;
using Mode = HostileSignalServer::Mode;

namespace {

bool logged(const std::vector<std::string>& log, const std::string& part) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace

TEST(HostileServer, AServerThatStallsOrFloodsIsGivenUpInBoundedMemory) {
  ensureToolkit();
  struct Case {
    const char* name;
    Mode mode;
    const char* why;  // in the log line that gives the server up
  };
  const Case cases[] = {
      {"never answers the upgrade", Mode::silent, "no answer to the connection"},
      {"floods pings and reads nothing", Mode::pingFlood, "does not read what is sent to it"},
      {"floods pings and reads the answers", Mode::pingFloodReading, "pings faster than they may be answered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileSignalServer server(c.mode);
    std::vector<std::string> log;
    DiagnosticCapture capture([&](const std::string& line) { log.push_back(line); });
    reclaimMemory();
    const size_t before = residentMemoryBytes();
    size_t most = before;
    {
      ServerSession session(server.url(), {.reconnectFirstMs = 60000, .answerTimeoutMs = 1500});
      session.start();
      bool gone = runEventsUntil([&] {
        most = std::max(most, residentMemoryBytes());
        return logged(log, c.why);
      }, 6000);
      EXPECT_TRUE(gone) << "the server is given up";
      EXPECT_FALSE(session.up());
    }
    if (residentMemoryIsMeaningful()) {
      EXPECT_LT(most - before, size_t(64) << 20) << "resident memory grew by";
    }
  }
}

// A server that grants a session and drops it at once: the wait grows as
// for any failure (50, 100, 200, 400, 800 ms, less a fifth at most), so a
// second and a half sees at most six connections.
TEST(HostileServer, ASessionDroppedAtOnceDoesNotResetTheWait) {
  ensureToolkit();
  HostileSignalServer server(Mode::grantThenClose);
  std::vector<std::string> log;
  DiagnosticCapture capture([&](const std::string& line) { log.push_back(line); });
  ServerSession session(server.url(), {.reconnectFirstMs = 50, .answerTimeoutMs = 2000});
  int ups = 0;
  session.onUp = [&] { ++ups; };
  session.start();
  runEventsUntil([] { return false; }, 1500);
  EXPECT_GE(ups, 2) << "the sessions were granted";
  EXPECT_LE(server.connections(), 6);
}
