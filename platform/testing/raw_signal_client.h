// A bare client of the classroom server for tests: it speaks the server's
// JSON over a WebSocket as any script could, with whatever it is told to
// send. Stands in for a stranger (or a teacher's tool) beside the pupils.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace saltlab {

class RawSignalClient {
 public:
  RawSignalClient();
  ~RawSignalClient();
  RawSignalClient(const RawSignalClient&) = delete;
  RawSignalClient& operator=(const RawSignalClient&) = delete;

  // Connects, makes a session and a video-room handle; false when any step fails.
  bool open(const std::string& url, int timeoutMs = 5000);
  // Sends a video-room request `body` (a JSON object's text) on the handle
  // and gives the server's answer to it: the first message of its
  // transaction that is not an acknowledgement ("" when none comes in time).
  std::string request(const std::string& body, int timeoutMs = 3000);

 private:
  std::string call(const std::string& janus, const std::string& rest, int timeoutMs);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace saltlab
