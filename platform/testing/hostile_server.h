// A classroom server on loopback that misbehaves on purpose, for tests and
// soaks of the client's defences. It runs on a thread of its own, so it
// goes on misbehaving while the client's event loop is busy or stalled.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace saltlab {

// An address check's server that misbehaves: HEAD is answered with
// `headStatus`, GET with `getStatus`, and then as the mode says until the
// client hangs up (or a backstop of `backstopS` seconds a connection).
class HostileHttpServer {
 public:
  enum class Mode {
    endlessBody,     // after the status and headers, a body without end (and no length)
    endlessHeaders,  // header lines without end
    trickle,         // the status line a byte every 50 ms, never finished
    redirectLoop,    // every request sent on to itself
  };
  HostileHttpServer(Mode mode, int headStatus, int getStatus, int backstopS = 8);
  ~HostileHttpServer();
  HostileHttpServer(const HostileHttpServer&) = delete;
  HostileHttpServer& operator=(const HostileHttpServer&) = delete;

  std::string url() const;
  int requests() const { return requests_; }
  // Bytes the clients took before they hung up.
  size_t sent() const { return sent_; }

 private:
  void serve();
  void answer(int client, int status);

  Mode mode_;
  int headStatus_, getStatus_, backstopS_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> quit_{false};
  std::atomic<int> requests_{0};
  std::atomic<size_t> sent_{0};
  std::thread thread_;
};

class HostileSignalServer {
 public:
  enum class Mode {
    silent,          // takes the connection and never answers the upgrade
    pingFlood,       // grants the upgrade, then sends pings without end and reads nothing
    pingFloodReading,  // pings at some MB a second, every answer read (and dropped)
    grantThenClose,  // grants the upgrade and a session, then closes at once
  };
  // Listens on 127.0.0.1 at a free port.
  explicit HostileSignalServer(Mode mode);
  ~HostileSignalServer();
  HostileSignalServer(const HostileSignalServer&) = delete;
  HostileSignalServer& operator=(const HostileSignalServer&) = delete;

  std::string url() const;
  // Connections taken so far.
  int connections() const { return connections_; }
  // Bytes sent to clients so far.
  size_t sent() const { return sent_; }

 private:
  void serve();
  void handle(int client);

  Mode mode_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> quit_{false};
  std::atomic<int> connections_{0};
  std::atomic<size_t> sent_{0};
  std::thread thread_;
};

}  // namespace saltlab
