/*
 * Plays one line of text as an action on the driver, the inert services or the random seed. The
 * verb is read first and picks a branch, which reads its own arguments from the rest of the line;
 * media steps go on to a second word. Numbers pass through one checking reader before they are
 * used, so a bad number is refused before its action runs. A refusal returns false and puts its
 * reason in the string the caller passed.
 */
#include "platform/testing/state_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <utility>

#include "platform/random.h"

namespace saltlab {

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
  // The word is read as text first, so that a refusal can quote it as written.
  std::string word;
  if (!(in >> word)) {
    why = "a number is missing";
    return false;
  }
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  // The whole word must be used up: "12x" stops at the 'x' and is refused. Words like "inf" or
  // "nan", and overflowing ones like "1e999", do parse, so the finite check turns them away.
  if (end == word.c_str() || *end != '\0' || !std::isfinite(out)) {
    why = "'" + word + "' is not a number";
    return false;
  }
  if (whole && out != std::floor(out)) {
    why = "'" + word + "' is not a whole number";
    return false;
  }
  // Both ends of the range are allowed.
  if (out < least || out > most) {
    std::ostringstream range;
    range << "'" << word << "' is outside " << least << " to " << most;
    why = range.str();
    return false;
  }
  return true;
}

// Reads `count` coordinates in order and stops at the first bad one, leaving its reason in `why`.
bool points(std::istream& in, int count, double* out, std::string& why) {
  for (int i = 0; i < count; ++i)
    if (!number(in, -kFarthest, kFarthest, false, out[i], why)) return false;
  return true;
}

// Reports go to the connections or streams that exist at this moment. With none, the step does
// nothing and still succeeds.
bool mediaStep(std::istream& in, InertServices& services, std::string& why) {
  std::string what;
  in >> what;
  double ms = 0;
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
    // The delay is checked before any connection hears of it, so a bad number changes nothing.
    if (!number(in, 0, kLongestAdvanceMs, false, ms, why)) return false;
    for (auto* c : services.media.connections)
      if (c->onStatus) c->onStatus({.status = MediaStatus::ConnectRetrying, .detail = "", .retryInMs = ms});
  } else if (what == "no-camera") {
    services.media.hasCamera = false;
  } else if (what == "feed") {
    services.media.feed();
  } else if (what == "feed-camera") {
    services.media.feed(false);
  } else {
    why = "unknown media step";
    return false;
  }
  return true;
}

}  // namespace

std::string stateStepVerb(const std::string& line) {
  // Without a '#', find gives npos and substr takes the whole line.
  std::istringstream in(line.substr(0, line.find('#')));
  std::string verb;
  in >> verb;
  return verb;
}

bool playStateStep(const std::string& line, Driver& d, InertServices& services, std::string& why) {
  const std::string verb = stateStepVerb(line);
  // A blank line or a lone comment counts as played.
  if (verb.empty()) return true;
  std::istringstream in(line.substr(0, line.find('#')));
  in >> std::ws;
  // Leading blanks are already skipped, so dropping as many characters as the verb has leaves the
  // stream at the first argument.
  in.ignore(static_cast<std::streamsize>(verb.size()));
  double p[4] = {};
  if (verb == "click" || verb == "press" || verb == "release" || verb == "move" || verb == "drag") {
    // All the points are read before the driver is touched; a drag needs four numbers, the others
    // two.
    if (!points(in, verb == "drag" ? 4 : 2, p, why)) return false;
    if (verb == "click") d.click(p[0], p[1]);
    else if (verb == "press") d.press(p[0], p[1]);
    else if (verb == "release") d.release(p[0], p[1]);
    else if (verb == "move") d.move(p[0], p[1]);
    else d.drag(p[0], p[1], p[2], p[3]);
  } else if (verb == "advance") {
    if (!number(in, 0, kLongestAdvanceMs, false, p[0], why)) return false;
    d.advance(p[0]);
  } else if (verb == "frames") {
    if (!number(in, 0, kMostFrames, true, p[0], why)) return false;
    // The number is known to be whole and at most 100000, so it fits an int.
    d.frames(static_cast<int>(p[0]));
  } else if (verb == "seed") {
    if (!number(in, 0, kLargestSeed, true, p[0], why)) return false;
    setRandomSeed(static_cast<uint64_t>(p[0]));
  } else if (verb == "key") {
    // Names must match exactly, capitals included: "Tab" is found, "tab" is refused.
    static const std::pair<const char*, Key> kKeys[] = {
        {"Tab", Key::Tab},     {"Enter", Key::Enter}, {"Space", Key::Space}, {"Left", Key::Left},
        {"Right", Key::Right}, {"Up", Key::Up},       {"Down", Key::Down},   {"Escape", Key::Escape},
        {"N", Key::Next}};
    std::string name, modifier;
    in >> name >> modifier;
    auto k = std::find_if(std::begin(kKeys), std::end(kKeys), [&](auto& p) { return name == p.first; });
    if (k == std::end(kKeys)) {
      why = "unknown key";
      return false;
    }
    // Only the word "shift" sets the modifier; a missing or different second word plays the plain
    // key.
    d.key(k->second, modifier == "shift");
  } else if (verb == "code") {
    // Types into the class code's field all that follows the verb (a '#'
    // in a code is typed too).
    std::istringstream raw(line);
    // Reads the uncut line: "code ab#1" types "ab#1". Blanks before the code are dropped, those
    // after it are kept, and "code" alone sets an empty text.
    std::string word, typed;
    raw >> word;
    std::getline(raw >> std::ws, typed);
    for (auto* entry : services.entries) entry->setText(typed);
  } else if (verb == "online" || verb == "offline") {
    for (auto* m : services.monitors) m->report(verb == "online");
  } else if (verb == "media") {
    return mediaStep(in, services, why);
  } else if (verb == "png") {
    std::string path;
    double scale = 1;
    in >> path;
    // The scale is optional: with nothing but blanks after the path the stream is at its end and
    // the scale stays 1. Anything else there must be a valid number.
    if (in >> std::ws; !in.eof() && !number(in, kLeastPngScale, kMostPngScale, false, scale, why)) return false;
    if (path.empty() || !d.savePng(path, scale)) {
      why = "the picture could not be written";
      return false;
    }
  } else {
    why = "unknown step";
    return false;
  }
  return true;
}

}  // namespace saltlab
