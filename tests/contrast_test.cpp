// Every caption and text on every page reads at once: at least 4.5:1 against
// what lies behind it, measured on the rendered pixels. Each text is drawn
// with and without itself; where the two differ is its ink, the colour of
// its most changed pixel is its colour, and what shows there without it is
// its background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lessons_fixture.h"
#include "platform/display/media_display.h"
#include "platform/render/frame.h"
#include "platform/text/text.h"
#include "widgets/contrast.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

constexpr double kScale = 3;  // glyph cores are whole pixels
constexpr double kLeast = 4.5;

// One text on the stage and a way to take it away and put it back.
struct Caption {
  std::string what;
  DisplayObject* object;
  std::function<void()> hide, show;
  std::function<void()> before = [] {}, after = [] {};  // around the measure
};

// The captions of an SVG, each made invisible in a copy of it: a <text>
// with the texts of the same words under it (its shadow) as one caption.
std::vector<std::pair<std::string, std::string>> withoutEachText(const std::string& svg) {
  static const std::regex element("<text[^>]*>([^<]*)</text>");
  std::vector<std::pair<std::string, size_t>> texts;  // words, where
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it)
    texts.emplace_back((*it)[1].str(), static_cast<size_t>(it->position(0)));
  std::vector<std::pair<std::string, std::string>> out;
  std::set<std::string> done;
  for (size_t i = texts.size(); i-- > 0;) {
    if (!done.insert(texts[i].first).second) continue;
    std::string copy = svg;
    for (size_t j = texts.size(); j-- > 0;)  // from the end: the places before stay put
      if (texts[j].first == texts[i].first) copy.insert(texts[j].second + 5, " opacity=\"0\"");
    out.emplace_back(texts[i].first, copy);
  }
  return out;
}

// Swaps `replacement` into the place of `o` (same parent, index, placement).
std::function<void()> swapper(DisplayObject& o, ObjectPtr replacement) {
  return [&o, replacement] {
    Container* parent = o.parent();
    auto& kids = parent->children();
    size_t i = std::find_if(kids.begin(), kids.end(), [&](const ObjectPtr& k) { return k.get() == &o; }) - kids.begin();
    replacement->setPosition(o.x(), o.y());
    replacement->setScaleX(o.scaleX());
    replacement->setScaleY(o.scaleY());
    replacement->setRotation(o.rotation());
    replacement->setAlpha(o.alpha());
    replacement->setColorTransform(o.colorTransform());
    o.setVisible(false);
    parent->addChildAt(replacement, i + 1);
  };
}

std::function<void()> unswapper(DisplayObject& o, ObjectPtr replacement) {
  return [&o, replacement] {
    replacement->removeFromParent();
    o.setVisible(true);
  };
}

bool shown(const DisplayObject& o) {
  for (const DisplayObject* p = &o; p; p = p->parent())
    if (!p->visible() || p->alpha() <= 0) return false;
  return true;
}

void collect(DisplayObject& o, std::vector<Caption>& out) {
  if (!o.visible()) return;
  if (auto* t = dynamic_cast<TextField*>(&o)) {
    if (!t->text().empty() && shown(*t))
      out.push_back({"text \"" + t->text() + "\"", t, [t] { t->setVisible(false); }, [t] { t->setVisible(true); }});
  } else if (auto* svg = dynamic_cast<SvgPicture*>(&o)) {
    if (shown(*svg))
      for (auto& [text, copy] : withoutEachText(svg->source())) {
        auto blank = SvgPicture::fromText(copy);
        out.push_back({"picture caption \"" + text + "\"", svg, swapper(*svg, blank), unswapper(*svg, blank)});
      }
  } else if (auto* b = dynamic_cast<PushButton*>(&o)) {
    if (shown(*b) && !b->caption().empty())
      for (bool hovered : {false, true}) {  // lit under the pointer too
        auto blank = make<PushButton>("", b->width(), b->height(), b->look());
        blank->setHovered(hovered);
        out.push_back({"button \"" + b->caption() + (hovered ? "\" under the pointer" : "\""), b,
                       swapper(*b, blank), unswapper(*b, blank), [b, hovered] { b->setHovered(hovered); },
                       [b, was = b->hovered()] { b->setHovered(was); }});
      }
  }
  if (auto* c = dynamic_cast<Container*>(&o))
    for (auto& ch : std::vector<ObjectPtr>(c->children())) collect(*ch, out);
}

struct Rgb {
  int r, g, b;
};
Rgb rgbOf(uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

// The contrast of every caption shown now; the worst few percent of a
// background are kept, the rest of a gradient does not excuse them.
struct Meter {
  Stage& stage;
  StageFrame frame;
  int w = int(std::ceil(stage.stageWidth() * kScale)), h = int(std::ceil(stage.stageHeight() * kScale));
  std::map<std::string, double> worst;  // caption -> its lowest contrast seen
  std::map<std::string, std::string> where;  // caption -> the state of its lowest
  std::string state = "";

  std::vector<uint32_t> area(const IntRect& r) {
    std::vector<uint32_t> px;
    px.reserve(size_t(r.width) * r.height);
    const uint32_t* all = frame.pixels();
    for (int y = r.y; y < r.bottom(); ++y)
      for (int x = r.x; x < r.right(); ++x) px.push_back(all[size_t(y) * w + x] & 0xFFFFFF);
    return px;
  }

  void measureAll() {
    std::vector<Caption> captions;
    collect(stage, captions);
    frame.update(stage, w, h, kScale);
    for (auto& c : captions) measure(c);
  }

  void measure(Caption& c) {
    Rect b = c.object->bounds(&stage);
    IntRect box = IntRect{int(std::floor(b.x * kScale)) - 2, int(std::floor(b.y * kScale)) - 2,
                          int(std::ceil(b.width * kScale)) + 4, int(std::ceil(b.height * kScale)) + 4}
                      .intersected({0, 0, w, h});
    if (box.empty()) return;
    c.before();
    frame.update(stage, w, h, kScale);
    std::vector<uint32_t> with = area(box);
    c.hide();
    frame.update(stage, w, h, kScale);
    std::vector<uint32_t> without = area(box);
    c.show();
    c.after();
    frame.update(stage, w, h, kScale);
    // The ink and its colour.
    int most = 0;
    uint32_t ink = 0;
    std::vector<int> change(with.size(), 0);
    for (size_t i = 0; i < with.size(); ++i) {
      Rgb a = rgbOf(with[i]), z = rgbOf(without[i]);
      change[i] = std::abs(a.r - z.r) + std::abs(a.g - z.g) + std::abs(a.b - z.b);
      if (change[i] > most) most = change[i], ink = with[i];
    }
    if (most < 24) return;  // hidden behind something, or nothing drawn
    // Ink: where the text changed a pixel by at least a quarter of its most
    // (not the faint edges, nor what another drawing of the picture moved).
    std::vector<char> inked(with.size(), 0);
    for (size_t i = 0; i < with.size(); ++i) inked[i] = change[i] * 4 >= most;
    // What lies behind the ink (not what covers the rest of the text's
    // box), its worst 3 percent excepted.
    std::vector<double> ratios;
    for (size_t i = 0; i < with.size(); ++i)
      if (inked[i]) ratios.push_back(contrastRatio(ink, without[i]));
    std::sort(ratios.begin(), ratios.end());
    double ratio = ratios[ratios.size() * 3 / 100];
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", ink);
    std::string key = c.what + " in #" + colour;
    auto [it, fresh] = worst.emplace(key, ratio);
    if (fresh || ratio < it->second) it->second = ratio, where[key] = state;
  }
};

// Every control of the page as it stands: pressed open, measured, pressed
// shut again; the next button and the outside links are left alone.
void everyPanel(Lessons& t, Meter& m) {
  m.measureAll();
  std::set<std::string> leave = {"next page", "continue", "Video meeting", "online discussion of chemistry"};
  auto order = t.app->focus().order();
  std::vector<std::weak_ptr<DisplayObject>> controls;
  for (auto& s : order)
    if (s.object && s.object != t.app.get() && !leave.count(accessibleNameOf(*s.object)))
      controls.push_back(s.object->weak_from_this());
  for (auto& w : controls) {
    auto o = w.lock();
    if (!o || !shownAndResponsive(*o)) continue;
    t.app->focus().focus(o.get());
    t.driver.key(Key::Enter);
    t.driver.advance(2500);  // drops fall, timers tick
    m.measureAll();
    if (auto again = w.lock(); again && shownAndResponsive(*again)) {
      t.app->focus().focus(again.get());
      t.driver.key(Key::Enter);
      t.driver.advance(500);
    }
  }
}

// Plays the steps of every rendered state (tools/states/), measuring at each
// picture taken at scale 1.
void everyRenderedState(const std::function<void(Lessons&, const std::string&)>& atPicture) {
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(SALTLAB_STATES_DIR))
    if (e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 20u);
  for (auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    Lessons t(Page::Start);
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string verb, arg;
      double a = 0, b = 0, c = 0, d = 0;
      words >> verb;
      if (verb == "click" && words >> a >> b) t.driver.click(a, b);
      else if (verb == "press" && words >> a >> b) t.driver.press(a, b);
      else if (verb == "release" && words >> a >> b) t.driver.release(a, b);
      else if (verb == "move" && words >> a >> b) t.driver.move(a, b);
      else if (verb == "drag" && words >> a >> b >> c >> d) t.driver.drag(a, b, c, d);
      else if (verb == "advance" && words >> a) t.driver.advance(a);
      else if (verb == "frames" && words >> a) t.driver.frames(int(a));
      else if (verb == "online" || verb == "offline")
        for (auto* m : t.services.monitors) m->report(verb == "online");
      else if (verb == "media" && words >> arg) {
        if (arg == "connected") for (auto* m : t.services.media.connections) m->report(MediaStatus::ConnectSucceeded);
        if (arg == "stream-connected") for (auto* m : t.services.media.streams) m->report(MediaStatus::StreamConnected);
        if (arg == "feed" || arg == "feed-camera") t.services.media.feed(arg == "feed");
      } else if (verb == "key" && words >> arg) {
        static const std::map<std::string, Key> keys = {{"Tab", Key::Tab},     {"Enter", Key::Enter}, {"Space", Key::Space},
                                                        {"Left", Key::Left},   {"Right", Key::Right}, {"Up", Key::Up},
                                                        {"Down", Key::Down},   {"Escape", Key::Escape}, {"N", Key::Next}};
        std::string shift;
        words >> shift;
        if (keys.count(arg)) t.driver.key(keys.at(arg), shift == "shift");
      } else if (verb == "png" && words >> arg) {
        double scale = 1;
        words >> scale;
        if (scale == 1) atPicture(t, arg);
      }
    }
  }
}

}  // namespace

TEST(Contrast, EveryCaptionAndTextOnEveryPageReadsOnWhatLiesBehindIt) {
  std::map<std::string, double> worst;
  std::map<std::string, std::string> where;
  auto keep = [&](Meter& m) {
    for (auto& [k, v] : m.worst)
      if (!worst.count(k) || v < worst[k]) worst[k] = v, where[k] = m.where[k];
  };
  {
    // The start screen: as it opens, offline, and with the lessons open.
    Lessons t(Page::Start);
    Meter m{*t.app};
    m.state = "the start screen";
    m.measureAll();
    t.tapCentre(*t.app->lesson);
    for (bool online : {false, true}) {
      for (auto* mon : t.services.monitors) mon->report(online);
      t.driver.advance(500);
      m.measureAll();
    }
    keep(m);
  }
  everyRenderedState([&](Lessons& t, const std::string& picture) {
    Meter m{*t.app};
    m.state = picture;
    m.measureAll();
    keep(m);
  });
  for (Page page : {Page::Introduction, Page::Heating, Page::Gases, Page::Ions, Page::Confirmation, Page::Classroom}) {
    Lessons t(page);
    Meter m{*t.app};
    m.state = "the panels of page " + std::to_string(int(page));
    everyPanel(t, m);
    keep(m);
  }
  std::string low;
  int measured = 0;
  for (auto& [what, ratio] : worst) {
    ++measured;
    if (ratio < kLeast) low += "\n  " + what + ": " + std::to_string(ratio).substr(0, 4) + " (" + where[what] + ")";
  }
  EXPECT_GT(measured, 100) << "the captions were found";
  if (std::getenv("SALTLAB_CONTRAST_LIST"))
    for (auto& [what, ratio] : worst) std::printf("%s: %.2f\n", what.c_str(), ratio);
  EXPECT_TRUE(low.empty()) << "below " << kLeast << ":1:" << low;
}
