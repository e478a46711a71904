// The stage furniture shared by every page: text fields, panel toggling,
// next buttons, the click tracer.
#include "app/mobileapp.h"

#include <sstream>

#include "app/stage_helpers.h"
#include "assets/artwork.h"
#include "platform/diagnostics.h"
#include "platform/toolkit.h"

namespace saltlab {

// The three macros count as one set: if the build leaves out even one, the #else branch returns a
// value-initialised Addresses and the others are ignored.
Addresses Addresses::fromBuild() {
#if defined(SALTLAB_DISCUSSION_URL) && defined(SALTLAB_MEETING_URL) && defined(SALTLAB_CHECK_URL)
  return {SALTLAB_DISCUSSION_URL, SALTLAB_MEETING_URL, SALTLAB_CHECK_URL};
#else
  return {};
#endif
}

mobileapp::mobileapp(Clock& clock, Services s, Addresses a)
    : Stage(clock), services(std::move(s)), addresses(std::move(a)) {
  name = "mobileapp";
  // Runs in the body, once the services and addresses have been moved into their members, so the
  // start screen can already use both.
  buildStartScreen();
}

mobileapp::~mobileapp() = default;

TextFormat mobileapp::titleFormat() {
  return {.font = "san", .size = 24, .color = 0x000000, .bold = true, .italic = true};
}

TextFormat mobileapp::lessonFormat() { return {.font = "arial", .size = 12, .color = 0x000000, .bold = true}; }

// The field is made on the first call and handed to that page's parts; later calls reuse it while
// it is set, whichever page they pass.
void mobileapp::instruct(PanelContents& page, const std::string& line) {
  if (!instruction) {
    page.keep(instruction) =
        addSharedField({.font = "arial", .size = 11, .color = 0x000000}, kInstructionAt.x, kInstructionAt.y);
  }
  // Writing the same line again would announce it a second time.
  if (instruction->text() == line) return;
  instruction->setText(line);
  announce(line);
}

TextFieldPtr mobileapp::addSharedField(const TextFormat& format, double x, double y) {
  auto f = makeTextField(format);
  f->setPosition(x, y);
  f->setSpoken(true);  // titles, lessons and observations: read out as they are written
  addChild(f);
  return f;
}

// A true flag means the siblings are showing and no panel is open. The flag flips before either
// callback runs, so open and close, and the caller afterwards, see the new state. Null siblings
// are skipped.
void mobileapp::togglePanel(bool& flag, std::span<DisplayObject* const> siblings,
                            const std::function<void()>& open, const std::function<void()>& close) {
  if (flag) {
    flag = false;
    for (auto* s : siblings)
      if (s) s->setVisible(false);
    if (open) open();
  } else {
    flag = true;
    for (auto* s : siblings)
      if (s) s->setVisible(true);
    if (close) close();
    // Comes after close, so that whatever close lets go of can be reclaimed too.
    reclaimMemory();
  }
}

// The clicked button is left out of the siblings, so it stays on stage and a second click on it
// closes the panel.
void mobileapp::toggleTopicPanel(bool& flag, std::span<DisplayObject* const> topics, const DisplayObject* self,
                                 DisplayObject* next, const std::function<void()>& open,
                                 const std::function<void()>& close) {
  auto siblings = othersThan(topics, self);
  // May be null, since togglePanel checks each entry.
  siblings.push_back(next);
  togglePanel(flag, siblings, open, close);
}

// The callback must not be empty, as the click calls it unchecked.
ContainerPtr mobileapp::makeNextButton(double x, double y, std::function<void()> next) {
  auto b = artwork("nextbutton");
  b->setPosition(x, y);
  b->setHandCursor(true);
  b->on(PointerEventType::Click, "next", [next = std::move(next)](const PointerEvent&) { next(); });
  addChild(b);
  return b;
}

void mobileapp::setTitle(const std::string& title) {
  if (!output) return;
  output->setText(title);
  // A long title is narrowed so that it ends before the meeting button.
  double room = zclass ? zclass->x() - kTitleGap : output->width();
  // With room for 300, a width of 400 gives a scale of 0.75. Without zclass the room equals the
  // width, so the scale is 1.
  output->setScaleX(output->width() > room ? room / output->width() : 1);
}

// The title is added first and zclass second, so zclass comes later in the child order.
void mobileapp::raiseTopEdge() {
  if (output) addChild(output);
  if (zclass) addChild(zclass);
}

void mobileapp::registerClickTracer() {
  watch(PointerEventType::Click, "clicktracer", [this](const PointerEvent&) {
    Point p = pointer();
    std::ostringstream line;
    line << p.x << " " << p.y;
    diag(line.str());
  });
}

std::shared_ptr<videobutton> mobileapp::addButton(const std::string& caption, double x, double y,
                                                  const std::string& handlerName,
                                                  std::function<void()> handler) {
  auto b = make<videobutton>(caption);
  b->setPosition(x, y);
  addChild(b);
  b->on(PointerEventType::Click, handlerName, [h = std::move(handler)](const PointerEvent&) { h(); });
  return b;
}

}  // namespace saltlab
