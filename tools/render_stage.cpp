// saltlab_render: builds the application headless, plays a script of
// pointer input and time, and writes PNG pictures of the stage.
//
//   saltlab_render SCRIPT...      each argument is one step, or a file of steps (@file)
//
// Steps: those of a state script (platform/testing/state_script.h); a step
// it refuses, or any other mistake, ends the run with a message and status 2.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/mobileapp.h"
#include "platform/diagnostics.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/testing/state_script.h"
#include "platform/random.h"
#include "platform/toolkit.h"

using namespace saltlab;

static bool step(const std::string& line, Driver& d, InertServices& services) {
  std::string why;
  if (!playStateStep(line, d, services, why)) {
    std::cerr << "saltlab_render: refused step '" << logLine(line) << "': " << logLine(why) << "\n";
    return false;
  }
  if (stateStepVerb(line) == "png") {
    std::istringstream in(line);
    std::string verb, path;
    in >> verb >> path;
    std::cout << path << "\n";
  }
  return true;
}

int main(int argc, char** argv) {
  ensureToolkit();
  setRandomSeed(1);
  Clock clock(24);
  InertServices services;
  // The steps play the availability check ("online", "offline"), so there
  // is always a check address here; the link addresses are the build's.
  Addresses addresses = Addresses::fromBuild();
  if (addresses.check.empty()) addresses.check = "https://check.test/";
  auto app = std::make_shared<mobileapp>(clock, services.services(), addresses);
  Driver driver(*app);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::vector<std::string> lines;
    if (!arg.empty() && arg[0] == '@') {
      std::ifstream f(arg.substr(1));
      if (!f) {
        std::cerr << "cannot read " << logLine(arg.substr(1)) << "\n";
        return 2;
      }
      for (std::string l; std::getline(f, l);) lines.push_back(l);
    } else {
      lines.push_back(arg);
    }
    for (auto& l : lines)
      if (!step(l, driver, services)) return 2;
  }
  return 0;
}
