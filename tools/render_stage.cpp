// saltlab_render: builds the application headless, plays a script of
// pointer input and time, and writes PNG pictures of the stage.
//
//   saltlab_render SCRIPT...      each argument is one step, or a file of steps (@file)
//
// Steps: "click X Y", "press X Y", "release X Y", "move X Y",
// "drag X0 Y0 X1 Y1", "advance MS", "frames N", "seed N",
// "online" / "offline" (the availability monitor reports),
// "key NAME [shift]" (Tab, Enter, Space, Left, Right, Up, Down, Escape, N),
// "media connected" / "media stream-connected" (every media connection, or
// every stream, reports it), "media feed" / "media feed-camera" (stand-in
// pictures in every video display, or only in those of the own camera),
// "media nobody" / "media wrong-code" (every stream reports it),
// "media retrying MS" (every connection reports the server unreachable),
// "media no-camera" (no default camera from then on), "code TEXT" (typed
// into the class code's field), "png PATH [SCALE]".
#include <algorithm>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/mobileapp.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/random.h"
#include "platform/toolkit.h"

using namespace saltlab;

static bool step(const std::string& line, mobileapp& app, Driver& d, InertServices& services) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb.empty() || verb[0] == '#') return true;
  double a = 0, b = 0, c = 0, e = 0;
  if (verb == "click" && in >> a >> b) d.click(a, b);
  else if (verb == "press" && in >> a >> b) d.press(a, b);
  else if (verb == "release" && in >> a >> b) d.release(a, b);
  else if (verb == "move" && in >> a >> b) d.move(a, b);
  else if (verb == "drag" && in >> a >> b >> c >> e) d.drag(a, b, c, e);
  else if (verb == "advance" && in >> a) d.advance(a);
  else if (verb == "frames" && in >> a) d.frames(static_cast<int>(a));
  else if (verb == "seed" && in >> a) setRandomSeed(static_cast<uint64_t>(a));
  else if (verb == "key") {
    static const std::pair<const char*, Key> kKeys[] = {
        {"Tab", Key::Tab},     {"Enter", Key::Enter}, {"Space", Key::Space}, {"Left", Key::Left},
        {"Right", Key::Right}, {"Up", Key::Up},       {"Down", Key::Down},   {"Escape", Key::Escape},
        {"N", Key::Next}};
    std::string name, modifier;
    in >> name >> modifier;
    auto k = std::find_if(std::begin(kKeys), std::end(kKeys), [&](auto& p) { return name == p.first; });
    if (k == std::end(kKeys)) {
      std::cerr << "unknown key: " << line << "\n";
      return false;
    }
    d.key(k->second, modifier == "shift");
  }
  else if (verb == "code") {
    // Types into the class code's field what follows the verb.
    std::string typed;
    std::getline(in >> std::ws, typed);
    for (auto* entry : services.entries) entry->setText(typed);
  }
  else if (verb == "online" || verb == "offline") {
    for (auto* m : services.monitors) m->report(verb == "online");
  } else if (verb == "media") {
    std::string what;
    in >> what;
    if (what == "connected") {
      for (auto* c : services.media.connections) c->report(MediaStatus::ConnectSucceeded);
    } else if (what == "stream-connected") {
      for (auto* s : services.media.streams) s->report(MediaStatus::StreamConnected);
    } else if (what == "nobody") {
      for (auto* s : services.media.streams) s->report(MediaStatus::NobodyElse);
    } else if (what == "wrong-code") {
      // The page lets go of its streams on the first.
      if (!services.media.streams.empty()) services.media.streams.front()->report(MediaStatus::WrongCode);
    } else if (what == "retrying" && in >> a) {
      for (auto* c : services.media.connections)
        if (c->onStatus) c->onStatus({.status = MediaStatus::ConnectRetrying, .detail = "", .retryInMs = a});
    } else if (what == "no-camera") {
      services.media.hasCamera = false;
    } else if (what == "feed") {
      services.media.feed();
    } else if (what == "feed-camera") {
      services.media.feed(false);
    } else {
      std::cerr << "unknown media step: " << line << "\n";
      return false;
    }
  } else if (verb == "png") {
    std::string path;
    double scale = 1;
    in >> path;
    in >> scale;
    if (path.empty() || !d.savePng(path, scale)) {
      std::cerr << "could not write " << path << "\n";
      return false;
    }
    std::cout << path << "\n";
  } else {
    std::cerr << "unknown step: " << line << "\n";
    return false;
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
        std::cerr << "cannot read " << arg.substr(1) << "\n";
        return 2;
      }
      for (std::string l; std::getline(f, l);) lines.push_back(l);
    } else {
      lines.push_back(arg);
    }
    for (auto& l : lines)
      if (!step(l, *app, driver, services)) return 1;
  }
  return 0;
}
