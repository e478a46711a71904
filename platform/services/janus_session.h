// One signalling session with the classroom server over a WebSocket: the
// session itself, its keepalives, requests and their answers, the events of
// each plugin handle, and connecting again with a growing wait when the
// server is lost. Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/janus_messages.h"

namespace saltlab::media {

struct SessionTiming {
  double reconnectFirstMs = 500;     // first wait after a failure, doubled at each one
  double reconnectLongestMs = 30000;
  int keepaliveMs = 25000;           // the server ends a session silent for 60 s
  int answerTimeoutMs = 10000;       // a request left unanswered this long: the server is lost
                                     // (and a connection not upgraded in this time)
  double lastedMs = 30000;           // a session up this long starts the waits from the first again
};

class ServerSession {
 public:
  // The answer to a request: success or error, or for a plugin request that
  // the server acknowledges first, the event that completes it.
  using Reply = std::function<void(const ServerMessage&)>;
  using Build = std::function<std::string(uint64_t session, const std::string& transaction)>;

  ServerSession(std::string url, SessionTiming timing);
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;

  // Connects, and keeps connecting until it is dropped.
  void start();
  bool up() const;

  // Each time a session is made (the first and after every reconnection),
  // and each time one is lost (its handles are gone with it).
  std::function<void()> onUp, onDown;
  // Each time connecting failed or the session was lost: the next try is in `waitMs`.
  std::function<void(double waitMs)> onRetrying;

  // A video-room handle in this session. `events` hears what the server
  // says on it outside the answers to requests.
  void attach(std::function<void(uint64_t handle)> attached, std::function<void(const ServerMessage&)> events);
  void detach(uint64_t handle);
  // Sends what `build` makes for the session and a new transaction; `reply`
  // may be empty. Nothing is sent while the session is down.
  void send(uint64_t handle, const Build& build, Reply reply = {});

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The wait before connecting again after `failures` failures in a row (1 or
// more): first * 2^(failures-1), at most `longest`, shortened at random by up
// to a fifth so a class that lost its server does not come back all at once.
double reconnectWaitMs(int failures, double first, double longest, double random01);

}  // namespace saltlab::media
