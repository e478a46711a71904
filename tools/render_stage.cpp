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
// into the class code's field), "png PATH [SCALE]". Numbers are checked: points within 100000 units,
// advance up to 600000 ms, frames up to 100000, a seed a whole number from
// 0 to 2^53, a picture's scale from 0.25 to 8; a step that breaks them, or
// any other mistake, ends the run with a message and status 2.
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
#include "platform/random.h"
#include "platform/toolkit.h"

using namespace saltlab;

namespace {

// What a step's numbers may be: points within reach of the stage, time and
// frames a script can play through, pictures the renderer can draw.
constexpr double kFarthest = 100000;           // stage units either way
constexpr double kLongestAdvanceMs = 600000;   // ten minutes at a step
constexpr double kMostFrames = 100000;
constexpr double kLeastPngScale = 0.25, kMostPngScale = 8;
constexpr double kLargestSeed = 9007199254740992.0;  // 2^53: every whole number up to it exact

// The next word of `in` as a number in [least, most] (a whole one if
// `whole`); false, with why, for anything else.
bool number(std::istream& in, double least, double most, bool whole, double& out, std::string& why) {
  std::string word;
  if (!(in >> word)) {
    why = "a number is missing";
    return false;
  }
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  if (end == word.c_str() || *end != '\0' || !std::isfinite(out)) {
    why = "'" + word + "' is not a number";
    return false;
  }
  if (whole && out != std::floor(out)) {
    why = "'" + word + "' is not a whole number";
    return false;
  }
  if (out < least || out > most) {
    std::ostringstream range;
    range << "'" << word << "' is outside " << least << " to " << most;
    why = range.str();
    return false;
  }
  return true;
}

bool points(std::istream& in, int count, double* out, std::string& why) {
  for (int i = 0; i < count; ++i)
    if (!number(in, -kFarthest, kFarthest, false, out[i], why)) return false;
  return true;
}

}  // namespace

static bool step(const std::string& line, mobileapp& app, Driver& d, InertServices& services) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb.empty() || verb[0] == '#') return true;
  double p[4] = {};
  std::string why;
  auto refuse = [&] {
    std::cerr << "saltlab_render: refused step '" << logLine(line) << "': " << logLine(why) << "\n";
    return false;
  };
  if (verb == "click" || verb == "press" || verb == "release" || verb == "move" || verb == "drag") {
    if (!points(in, verb == "drag" ? 4 : 2, p, why)) return refuse();
    if (verb == "click") d.click(p[0], p[1]);
    else if (verb == "press") d.press(p[0], p[1]);
    else if (verb == "release") d.release(p[0], p[1]);
    else if (verb == "move") d.move(p[0], p[1]);
    else d.drag(p[0], p[1], p[2], p[3]);
  } else if (verb == "advance") {
    if (!number(in, 0, kLongestAdvanceMs, false, p[0], why)) return refuse();
    d.advance(p[0]);
  } else if (verb == "frames") {
    if (!number(in, 0, kMostFrames, true, p[0], why)) return refuse();
    d.frames(static_cast<int>(p[0]));
  } else if (verb == "seed") {
    if (!number(in, 0, kLargestSeed, true, p[0], why)) return refuse();
    setRandomSeed(static_cast<uint64_t>(p[0]));
  } else if (verb == "key") {
    static const std::pair<const char*, Key> kKeys[] = {
        {"Tab", Key::Tab},     {"Enter", Key::Enter}, {"Space", Key::Space}, {"Left", Key::Left},
        {"Right", Key::Right}, {"Up", Key::Up},       {"Down", Key::Down},   {"Escape", Key::Escape},
        {"N", Key::Next}};
    std::string name, modifier;
    in >> name >> modifier;
    auto k = std::find_if(std::begin(kKeys), std::end(kKeys), [&](auto& p) { return name == p.first; });
    if (k == std::end(kKeys)) {
      std::cerr << "unknown key: " << logLine(line) << "\n";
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
    } else if (what == "retrying") {
      if (!number(in, 0, kLongestAdvanceMs, false, p[0], why)) return refuse();
      for (auto* c : services.media.connections)
        if (c->onStatus) c->onStatus({.status = MediaStatus::ConnectRetrying, .detail = "", .retryInMs = p[0]});
    } else if (what == "no-camera") {
      services.media.hasCamera = false;
    } else if (what == "feed") {
      services.media.feed();
    } else if (what == "feed-camera") {
      services.media.feed(false);
    } else {
      std::cerr << "unknown media step: " << logLine(line) << "\n";
      return false;
    }
  } else if (verb == "png") {
    std::string path;
    double scale = 1;
    in >> path;
    if (in >> std::ws; !in.eof() && !number(in, kLeastPngScale, kMostPngScale, false, scale, why)) return refuse();
    if (path.empty() || !d.savePng(path, scale)) {
      std::cerr << "could not write " << logLine(path) << "\n";
      return false;
    }
    std::cout << path << "\n";
  } else {
    std::cerr << "unknown step: " << logLine(line) << "\n";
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
        std::cerr << "cannot read " << logLine(arg.substr(1)) << "\n";
        return 2;
      }
      for (std::string l; std::getline(f, l);) lines.push_back(l);
    } else {
      lines.push_back(arg);
    }
    for (auto& l : lines)
      if (!step(l, *app, driver, services)) return 2;
  }
  return 0;
}
