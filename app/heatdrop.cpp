// "Effect of heart on salt": the student drops a ball of fire onto one of four
// salt groups and reads what heating does to that group.
#include <array>

#include "app/intro_topics.h"
#include "app/stage_helpers.h"
#include "assets/artwork.h"
#include "platform/random.h"

namespace saltlab {

namespace {

struct SaltGroup {
  ContainerPtr mobileapp::*field;
  const char* picture;
  double x;
  const char* lesson;
  const char* place;  // where the ball is, for a pupil carrying it by keyboard
};

// In creation order, which is also the order of the hit tests.
const std::array<SaltGroup, 4> kGroups{{
    {&mobileapp::carsalt, "carbonatesalth", 202,
     "Potassium and sodium carbonates do not\n"
     "decompose on heating.\n"
     "Calcium, magnesium, zinc, lead(II) and copper(II)\n"
     "carbonates decompose to the metal oxide\n"
     "and carbon dioxide.\n"
     "Mercury(II) and silver carbonates decompose to\n"
     "the metal, carbon dioxide and oxygen.\n"
     "Ammonium carbonate decomposes to ammonia, carbon\n"
     "dioxide and water vapour, leaving no residue.", "over the carbonate group"},
    {&mobileapp::nitsalt, "nitratesalth", 306.15,
     "Potassium and sodium nitrates decompose to\n"
     "the metal nitrite and oxygen.\n"
     "Calcium, magnesium, aluminium, zinc,\n"
     "iron(III), lead(II) and copper(II) nitrates\n"
     "decompose to the metal oxide, nitrogen dioxide\n"
     "and oxygen.\n"
     "Mercury(II) and silver nitrates decompose to\n"
     "the metal, nitrogen dioxide and oxygen.\n"
     "Ammonium nitrate decomposes to dinitrogen\n"
     "oxide and water vapour.", "over the nitrate group"},
    {&mobileapp::chlosalt, "chloridesalth", 400,
     "All chlorides are stable to heat except\n"
     "ammonium chloride, which sublimes: it breaks\n"
     "up into white fumes of ammonia and\n"
     "hydrogen chloride, which join again on the\n"
     "cool part of the tube.", "over the chloride group"},
    {&mobileapp::sulsalt, "sulphatesalth", 489.95,
     "Most sulphates are not decomposed by heat.\n"
     "Only a few, such as iron(II), zinc and copper(II)\n"
     "sulphates, decompose to sulphur dioxide or\n"
     "sulphur trioxide and the metal oxide.", "over the sulphate group"},
}};
constexpr double kGroupY = 316;
constexpr double kHitLessonX = 200, kHitLessonY = 147;
constexpr double kGrowth = 0.1;  // half of 0.2 per frame

// Halfway between `rgb` and white, so the black lesson stays readable on it.
uint32_t lightColour(uint32_t rgb) { return ((rgb >> 1) & 0x7F7F7F) + 0x808080; }

ContainerPtr makeFireball() {
  auto ball = make<Container>();
  ball->name = "fireball";
  GradientFill g;
  g.type = GradientType::Radial;
  g.colors = {0xFFFF00, 0xFF0000};
  g.alphas = {1, 1};
  g.ratios = {128, 255};
  g.matrix = gradientBox(15, 15, 0, 219, 107);
  ball->graphics().beginGradientFill(g);
  ball->graphics().drawCircle(219, 107, 20);
  ball->graphics().endFill();
  ball->setHandCursor(true);
  ball->setAccessibleName("ball of fire");
  return ball;
}

}  // namespace

void mobileapp::oneffect() {
  toggleTopic(
      *this, qualityshow, effect.get(),
      [this] {
        for (const auto& g : kGroups) {
          auto& pic = topicparts.keep(this->*g.field);
          pic = artwork(g.picture);
          pic->setPosition(g.x, kGroupY);
          addChild(pic);
        }
        fallmotion = std::make_unique<FrameHandler>(clock(), [this] { movefireball(); });
        topicparts.keep(fallmotion);
        auto& ball = topicparts.keep(fireball);
        ball = makeFireball();
        addChild(ball);
        dragAndDrop(*ball, {.press = "startdrag", .release = "stopdrag"},
                    [this](const PointerEvent& e) { startdrag(e); }, [this](const PointerEvent& e) { stopdrag(e); },
                    [this] {
                      // It falls: a group is under it when it is in the group's column.
                      std::vector<DropPlace> out;
                      for (const auto& g : kGroups) addPlace(out, this->*g.field, g.place, true);
                      return out;
                    });
      },
      [this] {
        if (fireball && dragged() == fireball.get()) stopDrag();
        topicparts.releaseAll();
        cin->setPosition(kLessonX, kLessonY);
        cin->setText("");
      });
}

// The ball is picked up and put down by its drag pair; it does not fall
// while it is held.
void mobileapp::startdrag(const PointerEvent&) {
  if (fallmotion) fallmotion->stop();
}

void mobileapp::stopdrag(const PointerEvent&) {
  if (fallmotion) fallmotion->start();
}

void mobileapp::movefireball() {
  if (!fireball) return;
  vx += kGrowth;
  fireball->setY(fireball->y() + vx);
  for (const auto& g : kGroups) {
    const auto& group = this->*g.field;
    if (!group || !fireball->overlaps(*group)) continue;
    fireball->setPosition(0, 0);
    cin->setPosition(kHitLessonX, kHitLessonY);
    cin->setBackground(true);
    cin->setBackgroundColor(lightColour(randomBelow(0xFFFFFF)));
    cin->setText(g.lesson);
    if (fallmotion) fallmotion->stop();
    return;
  }
}

}  // namespace saltlab
