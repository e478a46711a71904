// A stand-in classroom server on loopback for tests of the client's
// signalling: it answers each message from the client as the test says.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace saltlab {

class ScriptedSignalServer {
 public:
  // Listens on 127.0.0.1 at a free port. Needs the toolkit's event loop.
  ScriptedSignalServer();
  ~ScriptedSignalServer();
  ScriptedSignalServer(const ScriptedSignalServer&) = delete;
  ScriptedSignalServer& operator=(const ScriptedSignalServer&) = delete;

  std::string url() const;
  // What to send back, in order, for a text message of the client; a reply
  // starting with "binary:" goes as a binary message of that many bytes.
  std::function<std::vector<std::string>(const std::string& message)> answer;
  // Clients that have connected so far.
  int connections() const;
  // Closes every client's connection, as a server going away would.
  void closeClients();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The transaction of a message of ours ("" without one).
std::string transactionOf(const std::string& message);

}  // namespace saltlab
