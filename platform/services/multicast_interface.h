// The one network interface the serverless group sends and listens on.
// Both ends name it outright (the sender with IP_MULTICAST_IF, the receiver
// when it joins), so a machine with several interfaces never sends on one
// and listens on another.
#pragma once

#include <string>

namespace saltlab::media {

struct MulticastInterface {
  std::string name;  // "ci0", "lo"
  unsigned index = 0;
};

// The interface of the default route when it is up and takes multicast;
// else the first that is up, takes multicast and is not loopback; else
// loopback (a machine without a network: participants on it still meet).
MulticastInterface multicastInterface();

}  // namespace saltlab::media
