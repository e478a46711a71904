// saltlab_hostile_soak: the availability check and the classroom session
// against loopback servers that misbehave on purpose, one mode after
// another for SECONDS each (60 unless given), reporting this process's
// resident memory: at the start, at its highest and at the end of each.
//
//   saltlab_hostile_soak [SECONDS] [MODE...]
//
// Modes: body, headers, trickle, redirects (the check), silent, pings,
// pings-read, drops (the session). Ends with status 1 if any mode passed 300 MB.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/janus_session.h"
#include "platform/services/real_services.h"
#include "platform/testing/hostile_server.h"
#include "platform/testing/process_stats.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

struct Mode {
  const char* name;
  std::function<std::shared_ptr<void>()> start;  // the server and the client, kept while the mode runs
};

template <typename Server, typename Client>
std::shared_ptr<void> pair(std::unique_ptr<Server> server, std::unique_ptr<Client> client) {
  auto both = std::make_shared<std::pair<std::unique_ptr<Server>, std::unique_ptr<Client>>>(std::move(server), std::move(client));
  return both;
}

std::shared_ptr<void> check(HostileHttpServer::Mode mode, int head, int get) {
  auto server = std::make_unique<HostileHttpServer>(mode, head, get, 3600);
  // Probes as often as the application's own check does.
  auto monitor = makeHttpMonitor(server->url());
  monitor->start();
  // The client goes first, then the server.
  return pair(std::move(server), std::move(monitor));
}

std::shared_ptr<void> session(HostileSignalServer::Mode mode) {
  auto server = std::make_unique<HostileSignalServer>(mode);
  auto client = std::make_unique<media::ServerSession>(server->url(), media::SessionTiming{});
  client->start();
  return pair(std::move(server), std::move(client));
}

}  // namespace

int main(int argc, char** argv) {
  ensureToolkit();
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  using H = HostileHttpServer::Mode;
  using S = HostileSignalServer::Mode;
  const Mode modes[] = {
      {"body", [] { return check(H::endlessBody, 405, 500); }},
      {"headers", [] { return check(H::endlessHeaders, 200, 200); }},
      {"trickle", [] { return check(H::trickle, 200, 200); }},
      {"redirects", [] { return check(H::redirectLoop, 302, 302); }},
      {"silent", [] { return session(S::silent); }},
      {"pings", [] { return session(S::pingFlood); }},
      {"pings-read", [] { return session(S::pingFloodReading); }},
      {"drops", [] { return session(S::grantThenClose); }},
  };
  std::vector<std::string> asked(argv + std::min(argc, 2), argv + argc);
  bool over = false;
  std::printf("%-10s %8s %8s %8s  (MB resident, %.0f s each)\n", "mode", "start", "highest", "end", seconds);
  for (const Mode& m : modes) {
    if (!asked.empty() && std::find(asked.begin(), asked.end(), m.name) == asked.end()) continue;
    reclaimMemory();
    const double mb = 1 << 20;
    const size_t start = residentMemoryBytes();
    size_t highest = start;
    {
      auto running = m.start();
      runEventsUntil([&] {
        highest = std::max(highest, residentMemoryBytes());
        return false;
      }, int(seconds * 1000));
    }
    const size_t end = residentMemoryBytes();
    over = over || highest > size_t(300) << 20;
    std::printf("%-10s %8.1f %8.1f %8.1f\n", m.name, start / mb, highest / mb, end / mb);
    std::fflush(stdout);
  }
  return over ? 1 : 0;
}
