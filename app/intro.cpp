// The introduction page: background, white board, title, lesson and hint
// fields, the five topic buttons and the (at first hidden) next button.
#include "app/intro_topics.h"
#include "app/mobileapp.h"
#include "platform/diagnostics.h"
#include "platform/random.h"

namespace saltlab {

namespace {

// The topic buttons down the left edge, in stacking order.
struct TopicButton {
  std::shared_ptr<videobutton> mobileapp::*field;
  const char* caption;
  double y;
  const char* handler;
  void (*open)(mobileapp&);
};

const TopicButton kTopicButtons[] = {
    {&mobileapp::qual, "Qualitative", 60, "onqual", [](mobileapp& a) { toggleTextTopic(a, kQualitative); }},
    {&mobileapp::types, "Types of ions", 120, "ontypes", [](mobileapp& a) { toggleTextTopic(a, kTypesOfIons); }},
    {&mobileapp::identification, "identification of ions", 180, "onidentification",
     [](mobileapp& a) { a.onidentification(); }},
    {&mobileapp::swater, "solubility of salts in water", 240, "onswater", [](mobileapp& a) { a.onswater(); }},
    {&mobileapp::effect, "Effect of heart on salt", 300, "oneffect", [](mobileapp& a) { a.oneffect(); }},
};

}  // namespace

void mobileapp::init() {
  registerClickTracer();

  bound = make<Container>();
  bound->name = "bound";
  bound->graphics().lineStyle(5, randomBelow(0x1000000));
  bound->graphics().beginFill(0xFF00F4, 1);
  bound->graphics().drawRect(-26.8, 27.95, 650, 360);
  bound->graphics().endFill();
  addChild(bound);

  line = make<Container>();
  line->name = "line";
  line->graphics().lineStyle(2, 0x000000);
  line->graphics().beginFill(0xFFFFFF, 1);
  line->graphics().drawRect(177.65, 64.25, 400, 300);
  line->graphics().endFill();
  addChild(line);

  gobutton = makeNextButton(16, 345, [this] { ongobutton(); });
  gobutton->setVisible(false);

  output = addSharedField(titleFormat(), 0, 0);
  setTitle("INTRODUCTION");
  cin = addSharedField(lessonFormat(), 191.6, 77.1);
  cout = addSharedField(lessonFormat(), 219.55, 318.45);

  for (const auto& t : kTopicButtons)
    this->*t.field = addButton(t.caption, 0, t.y, t.handler, [this, open = t.open] { open(*this); });
}

std::array<DisplayObject*, 5> topicSiblings(mobileapp& app, const videobutton* self) {
  std::array<DisplayObject*, 5> out{};
  size_t n = 0;
  for (const auto& t : kTopicButtons)
    if ((app.*t.field).get() != self) out[n++] = (app.*t.field).get();
  out[n++] = app.gobutton.get();
  return out;
}

void toggleTopic(mobileapp& app, bool& flag, const videobutton* self, const std::function<void()>& open,
                 const std::function<void()>& close) {
  auto siblings = topicSiblings(app, self);
  app.togglePanel(flag, siblings, open, close);
}

// TEMPORARY: stands in for the heating page builder until that page lands.
void mobileapp::ongobutton() { diag("ongobutton: the heating page is not built yet"); }

}  // namespace saltlab
