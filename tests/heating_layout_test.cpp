// What the heating page writes can be read: every description, drop text
// and litmus result lies inside the page's frame and clear of the tubes,
// the strips, the gas, the equation cards and the other texts, with the
// heated tube on the flame and the others at home.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/heating_rows.h"
#include "heating_fixture.h"

using namespace saltlab;
using namespace saltlab::testing_lessons;

namespace {

using A = mobileapp;
using namespace saltlab::heating;

// Inside the frame's line.
constexpr Rect kInside{-30, 35, 589, 330};

Rect ink(const TextField& f, const DisplayObject& stage) {
  const Rect r = f.bounds(&stage);
  return {r.x + TextField::gutter, r.y + TextField::gutter, r.width - 2 * TextField::gutter,
          r.height - 2 * TextField::gutter};
}

// Where the gas can be seen: its picture's clearly drawn pixels.
Rect seenGas(const gas& g, const DisplayObject& stage) {
  if (!g.flame || g.flame->disposed() || !g.stage()) return {};
  int l = g.flame->width(), r = -1, t = g.flame->height(), b = -1;
  for (int y = 0; y < g.flame->height(); ++y)
    for (int x = 0; x < g.flame->width(); ++x)
      if ((g.flame->getPixel32(x, y) >> 24) > 40) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  if (r < l) return {};
  const Point p = g.hold->localToGlobal({double(l), double(t)});
  const Point q = g.hold->localToGlobal({double(r + 1), double(b + 1)});
  (void)stage;
  return {p.x, p.y, q.x - p.x, q.y - p.y};
}

void expectReadable(Bench& b, const GroupRow& g, const std::string& when) {
  auto& a = b.a();
  struct Named {
    Rect box;
    std::string what;
  };
  std::vector<Named> others;
  for (const auto& t : g.tubes) {
    if (auto& tube = a.*t.tube.field) {
      // The glass and the salt; the gas it carries is tested by its pixels.
      Rect glass;
      for (size_t c = 0; c < tube->numChildren(); ++c)
        if (const DisplayObject* o = tube->childAt(c).get(); o != (a.*t.plume.field).get())
          glass = glass.empty() ? o->bounds(&a) : glass.united(o->bounds(&a));
      others.push_back({glass, std::string(t.salt.name) + " tube"});
    }
    if (auto& plume = a.*t.plume.field) {
      Rect r = seenGas(*plume, a);
      if (!r.empty()) others.push_back({r, std::string(t.salt.name) + " gas"});
    }
  }
  for (const auto& pair : g.strips)
    for (Paper p : {Paper::Red, Paper::Blue})
      if (auto& s = a.*pair[p].field; s && s->visible()) others.push_back({s->bounds(&a), "a strip"});
  if (auto& button = a.*g.button) others.push_back({button->bounds(&a), "the group's button"});
  for (const auto& e : g.equations)
    if (auto& eq = a.*e.field; eq && eq->visible()) others.push_back({eq->bounds(&a), e.artwork});
  const std::pair<TextFieldPtr A::*, const char*> fields[] = {
      {&A::reporttext, "reporttext"}, {&A::sendtext, "sendtext"}, {&A::confirm, "confirm"}};
  std::vector<Named> texts;
  for (auto [f, name] : fields)
    if (auto& field = a.*f; field && !field->text().empty()) texts.push_back({ink(*field, a), name});
  for (size_t i = 0; i < texts.size(); ++i) {
    const Named& t = texts[i];
    SCOPED_TRACE(when + ": " + t.what);
    EXPECT_TRUE(t.box.left() >= kInside.left() && t.box.right() <= kInside.right() && t.box.top() >= kInside.top() &&
                t.box.bottom() <= kInside.bottom())
        << t.what << " leaves the frame: " << t.box.x << "," << t.box.y << " " << t.box.width << "x" << t.box.height;
    for (const auto& o : others)
      EXPECT_FALSE(t.box.intersects(o.box)) << t.what << " meets " << o.what << " at " << o.box.x << "," << o.box.y
                                            << " " << o.box.width << "x" << o.box.height;
    for (size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_FALSE(t.box.intersects(texts[j].box)) << t.what << " meets " << texts[j].what;
  }
}

}  // namespace

TEST(HeatingLayout, EveryTextReadsWhereverTheTubesStand) {
  for (const GroupRow* g : groups()) {
    for (size_t i = 0; i < g->tubes.size(); ++i) {
      const TubeRow& t = g->tubes[i];
      SCOPED_TRACE(t.salt.name);
      // Tapped first, at home: the description with the equation.
      {
        Bench b;
        b.open(g->button);
        b.tapCentre(*(b.a().*t.tube.field));
        expectReadable(b, *g, "tapped at home");
      }
      // Each strip alone in the gas of the tube on the flame, then both; the
      // tube held high in the flame or standing low on the burner.
      for (Point flame : {kOnFlame, Point{500, 200}})
      for (int which : {0, 1, 2}) {
        Bench b;
        b.open(g->button);
        auto& a = b.a();
        b.moveTube(t.tube.field, flame);
        ASSERT_TRUE((a.*t.tube.field)->overlaps(*a.candlefired));
        expectReadable(b, *g, "put on the flame");
        const int pair = t.drop.strips >= 0 ? t.drop.strips : 0;
        if (pair >= static_cast<int>(g->strips.size())) continue;
        const auto& tube = *(a.*t.tube.field);
        if (which != 1) b.moveStrip(g->strips[pair].red.field, Bench::inPlume(tube, t.plume.offset, 0));
        if (which != 0) b.moveStrip(g->strips[pair].blue.field, Bench::inPlume(tube, t.plume.offset, 1));
        b.seconds(which == 2 ? 7 : 2);
        expectReadable(b, *g, which == 0 ? "red strip in the gas" : which == 1 ? "blue strip in the gas" : "both");
      }
    }
  }
}
