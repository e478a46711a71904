// Running part of a test program inside a private network namespace that
// has nothing but loopback, so multicast tests send nothing beyond it.
#pragma once

#include <string>
#include <vector>

namespace saltlab {

struct PrivateNetworkRun {
  bool allowed = false;  // false: this machine refuses a new network namespace
  std::string why;       // why not
  int exitCode = -1;     // of the run, when allowed
};

// Runs this executable again with `args` inside a new network namespace (a
// user namespace too where only that is allowed) and waits for it to end.
// Standard output and error are shared with this process.
PrivateNetworkRun runInPrivateNetwork(const std::vector<std::string>& args);

// Whether this process was started by runInPrivateNetwork.
bool startedInPrivateNetwork();

// Whether this process runs in a private network whose only interface is
// loopback (false, and why, otherwise).
bool onlyLoopbackHere(std::string* why);

// Inside the namespace: brings loopback up and routes multicast over it.
// Refuses (false, and why) unless loopback is the only network interface,
// so nothing can reach a real network from here.
bool prepareLoopbackMulticast(std::string* why);

}  // namespace saltlab
