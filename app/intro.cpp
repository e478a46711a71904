// The introduction page: background, white board, title, lesson and hint
// fields, the five topic buttons and the (at first hidden) next button.
#include "app/intro_topics.h"
#include "app/mobileapp.h"
#include "app/stage_helpers.h"
#include "platform/random.h"

namespace saltlab {

namespace {

// The topic buttons down the left edge, in stacking order.
struct TopicButton {
  std::shared_ptr<videobutton> mobileapp::*field;
  const char* caption;
  double y;
  const char* handler;
  // A plain function pointer, so the table's lambdas may capture nothing: the app comes in as the
  // argument, and init supplies it.
  void (*open)(mobileapp&);
};

const TopicButton kTopicButtons[] = {
    {.field = &mobileapp::qual, .caption = "Qualitative", .y = 60, .handler = "onqual",
     .open = [](mobileapp& a) { toggleTextTopic(a, kQualitative); }},
    {.field = &mobileapp::types, .caption = "Types of ions", .y = 120, .handler = "ontypes",
     .open = [](mobileapp& a) { toggleTextTopic(a, kTypesOfIons); }},
    {.field = &mobileapp::identification, .caption = "identification of ions", .y = 180,
     .handler = "onidentification", .open = [](mobileapp& a) { a.onidentification(); }},
    {.field = &mobileapp::swater, .caption = "solubility of salts in water", .y = 240, .handler = "onswater",
     .open = [](mobileapp& a) { a.onswater(); }},
    {.field = &mobileapp::effect, .caption = "Effect of heart on salt", .y = 300, .handler = "oneffect",
     .open = [](mobileapp& a) { a.oneffect(); }},
};

}  // namespace

void mobileapp::init() {
  registerClickTracer();

  bound = make<Container>();
  bound->name = "bound";
  // The border takes a random colour each time the page is built; 0x1000000 is one above 0xFFFFFF,
  // so the range covers the 24-bit colours.
  bound->graphics().lineStyle(5, randomBelow(0x1000000));
  bound->graphics().beginFill(0xFF00F4, 1);
  bound->graphics().drawRect(-26.8, 27.95, 650, 360);
  bound->graphics().endFill();
  addChild(introparts.keep(bound));

  line = make<Container>();
  line->name = "line";
  line->graphics().lineStyle(2, 0x000000);
  line->graphics().beginFill(0xFFFFFF, 1);
  line->graphics().drawRect(177.65, 64.25, 400, 300);
  line->graphics().endFill();
  addChild(introparts.keep(line));

  // keep hands back a reference to the field, so one statement both registers the button for
  // release and stores it.
  introparts.keep(gobutton) = makeNextButton(16, 345, [this] { ongobutton(); });
  gobutton->setVisible(false);

  // These three text fields are not given to introparts, so releasing the page's furniture leaves
  // them alone.
  output = addSharedField(titleFormat(), 0, 0);
  setTitle("INTRODUCTION");
  raiseTopEdge();
  // Same numbers as kLessonX and kLessonY and, on the next line, kHintX and kHintY in
  // intro_topics.h; change both places together.
  cin = addSharedField(lessonFormat(), 191.6, 77.1);
  cout = addSharedField(lessonFormat(), 219.55, 318.45);

  for (const auto& t : kTopicButtons)
    introparts.keep(this->*t.field) = addButton(t.caption, 0, t.y, t.handler, [this, open = t.open] { open(*this); });
}

// Reads the buttons from the app's fields at each call, so init must have made them first. The
// list holds all five, the pressed one too; self is passed beside it to single that one out.
void toggleTopic(mobileapp& app, bool& flag, const videobutton* self, const std::function<void()>& open,
                 const std::function<void()>& close) {
  std::vector<DisplayObject*> all;
  for (const auto& t : kTopicButtons) all.push_back((app.*t.field).get());
  app.toggleTopicPanel(flag, all, self, app.gobutton.get(), open, close);
}

}  // namespace saltlab
