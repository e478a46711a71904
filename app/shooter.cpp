// "solubility of salts in water": a shooter that follows the pointer under a
// row of balls; a click fires one shot straight up, and a ball that is hit
// shows its solubility rule.
#include <array>

#include "app/intro_topics.h"
#include "app/stage_helpers.h"
#include "assets/artwork.h"

namespace saltlab {

namespace {

struct Ball {
  ContainerPtr mobileapp::*field;
  const char* picture;
  double x;
  int hitRank;  // a shot over two balls counts for the lower rank
  const char* rule;
};

// In creation (left to right) order.
const std::array<Ball, 6> kBalls{{
    {.field = &mobileapp::go, .picture = "nitratesalt", .x = 184, .hitRank = 0, .rule = "all nitrates are soluble in water"},
    {.field = &mobileapp::ballcl, .picture = "chloridesalt", .x = 249, .hitRank = 1,
     .rule = "all chlorides are soluble in water except silver,\n"
     "lead(II) and mercury(I) chlorides; lead(II) chloride\n"
     "dissolves in hot water but not in cold water"},
    {.field = &mobileapp::ballso4, .picture = "sulphatesalt", .x = 314, .hitRank = 2,
     .rule = "all sulphates are soluble in water except those\n"
     "of lead(II), barium and calcium"},
    {.field = &mobileapp::ballco, .picture = "carbonatesalt", .x = 376, .hitRank = 3,
     .rule = "all carbonates are insoluble in water except those\n"
     "of sodium, potassium and ammonium"},
    {.field = &mobileapp::metalball, .picture = "metalo", .x = 440, .hitRank = 5,
     .rule = "all metal oxides are insoluble except potassium and\n"
     "sodium oxides; calcium oxide is slightly soluble"},
    {.field = &mobileapp::ballmetal, .picture = "metalh", .x = 504.5, .hitRank = 4,
     .rule = "all hydroxides are insoluble except potassium and sodium\n"
     "hydroxides; calcium and barium hydroxides dissolve slightly"},
}};
constexpr double kBallY = 70;

constexpr double kManX = 183.8, kManY = 277.1;
constexpr double kLeftmost = 181, kRightmost = 533;
constexpr double kShotStartY = 260, kShotStep = 20, kShotTopY = 80;
constexpr double kRuleX = 210, kRuleY = 170;
constexpr const char* kPlayingArea = "shooter: arrows aim, Enter fires";

const std::array<const Ball*, 6>& ballsInHitOrder() {
  static const auto order = [] {
    std::array<const Ball*, 6> o{};
    for (const auto& b : kBalls) o[b.hitRank] = &b;
    return o;
  }();
  return order;
}

}  // namespace

void mobileapp::onswater() {
  toggleTopic(
      *this, qualityshow, swater.get(),
      [this] {
        writeText(cout, "Click to go back to home or to see other options", Point{kHintX, kLowHintY});  // below the shooter
        auto& m = topicparts.keep(man);
        m = artwork("shooter");
        m->setPosition(kManX, kManY);
        addChild(m);
        for (const auto& b : kBalls) {
          auto& ball = topicparts.keep(this->*b.field);
          ball = artwork(b.picture);
          ball->setPosition(b.x, kBallY);
          addChild(ball);
        }
        cin->setPosition(kLessonX, kLessonY);
        manmotion = std::make_unique<FrameHandler>(clock(), [this] { moveman(); });
        topicparts.keep(manmotion);
        manmotion->start();
        on(PointerEventType::Click, "onstageclick", [this](const PointerEvent& e) { onstageclick(e); });
        setAccessibleName(kPlayingArea);  // the stage is played on: keyboard users aim and fire there
        setAimPlaces([this] {
          std::vector<DropPlace> out;  // a shot goes straight up: a ball is aimed at from its column
          for (const auto& b : kBalls)
            if (auto& ball = this->*b.field) addPlace(out, ball, "under the " + ball->accessibleName(), true);
          return out;
        });
      },
      [this] {
        off(PointerEventType::Click, "onstageclick");
        setAccessibleName("");
        setAimPlaces({});
        fire = false;
        release(stone);
        topicparts.releaseAll();
        cin->setPosition(kLessonX, kLessonY);
        cin->setText("");
        writeText(cout, "", Point{kHintX, kHintY});
      });
}

void mobileapp::onstageclick(const PointerEvent& e) {
  // The topic's own button opens and closes the topic; it never fires.
  if (swater && e.target && swater->contains(e.target)) return;
  if (fire || !man) return;
  fire = true;
  stone = artwork("bullet");
  stone->setPosition(man->x(), kShotStartY);
  addChild(stone);
}

void mobileapp::moveman() {
  if (!man) return;
  double px = pointer().x;
  man->setX(px < kLeftmost ? kLeftmost : px > kRightmost ? kRightmost : px);
  if (!fire || !stone) return;
  stone->setY(stone->y() - kShotStep);
  if (stone->y() < kShotTopY) {
    fire = false;
    release(stone);
    return;
  }
  for (const Ball* b : ballsInHitOrder()) {
    const auto& ball = this->*b->field;
    if (ball && stone->overlaps(*ball)) {
      writeText(cin, b->rule, Point{kRuleX, kRuleY});
      fire = false;
      release(stone);
      return;
    }
  }
  writeText(cin, "", Point{kLessonX, kLessonY});
}

}  // namespace saltlab
