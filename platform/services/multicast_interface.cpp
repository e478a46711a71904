#include "platform/services/multicast_interface.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>
#include <sstream>

namespace saltlab::media {

namespace {

// The interface of the IPv4 default route ("" without one).
std::string defaultRouteInterface() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // the heading
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refs, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
    if (destination == "00000000" && mask == "00000000") return name;
  }
  return {};
}

bool takesMulticast(unsigned flags, bool loopbackToo) {
  return (flags & IFF_UP) && (flags & IFF_MULTICAST) && (loopbackToo || !(flags & IFF_LOOPBACK));
}

}  // namespace

MulticastInterface multicastInterface() {
  std::string byRoute = defaultRouteInterface();
  std::string first, chosen;
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) == 0) {
    for (ifaddrs* a = all; a; a = a->ifa_next) {
      if (!a->ifa_name || !takesMulticast(a->ifa_flags, false)) continue;
      if (a->ifa_name == byRoute) chosen = byRoute;
      if (first.empty()) first = a->ifa_name;
    }
    freeifaddrs(all);
  }
  if (chosen.empty()) chosen = first.empty() ? "lo" : first;
  return {chosen, if_nametoindex(chosen.c_str())};
}

}  // namespace saltlab::media
