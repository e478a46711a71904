// A classroom server for tests: the media server of Debian's "janus"
// package, started as a plain child process with a configuration folder of
// its own, inside the private network namespace of the test.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace saltlab {

// Inside a private network namespace: loopback up, and a pair of virtual
// interfaces (ci0, ci1) with 127.0.0.2/32 on ci0, so ICE, which leaves
// loopback interfaces out, has an address to gather; both ends stay inside
// the namespace. Refuses (false, and why) unless loopback was the only
// interface, so nothing here can reach a real network.
bool prepareIceNetwork(std::string* why);

class TestMediaServer {
 public:
  static constexpr const char* kAddress = "127.0.0.2";
  static constexpr int kPort = 8188;

  // The server's program; "" when it is not installed.
  static std::string program();

  // A folder with the configuration: WebSockets on kAddress:kPort, ICE on
  // ci0 only, no STUN or TURN, only the video-room plugin, and the room of
  // `configuredGroup` with `classCode` set up as a school would (its room
  // number and pin from classKeys; and `secret`, when given, for edits,
  // kicks and destroying it).
  explicit TestMediaServer(const std::string& configuredGroup = "video chat", const std::string& classCode = "",
                           const std::string& secret = "");
  ~TestMediaServer();
  TestMediaServer(const TestMediaServer&) = delete;
  TestMediaServer& operator=(const TestMediaServer&) = delete;

  // Starts the process and waits until its WebSocket port answers.
  bool start(std::string* why);
  // Kills it at once (SIGKILL), as a crash or a power cut would.
  void kill();
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  std::string url() const;
  // The end of its log, for a failing test's message.
  std::string logTail(size_t bytes = 4000) const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
};

}  // namespace saltlab
