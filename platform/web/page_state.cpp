/*
 * Walks the display tree from the stage down and writes the JSON by hand, gathering controls and
 * texts as two comma-joined lists in one pass. pageState then adds the announcements and the
 * stage's own box, scale and ratio. Boxes go through WebStage::stageToCss, so they share one
 * coordinate system.
 */
#include "platform/web/page_state.h"

#include <cstdio>

#include "platform/display/controls.h"
#include "platform/text/text.h"

namespace saltlab {

namespace {

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      out += e;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Two decimals: 33.3333 is written as 33.33.
std::string number(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.2f", v);
  return t;
}

std::string box(const Rect& r) {
  return "\"x\":" + number(r.x) + ",\"y\":" + number(r.y) + ",\"w\":" + number(r.width) + ",\"h\":" + number(r.height);
}

const char* roleName(AccessibleRole r) {
  switch (r) {
    case AccessibleRole::Button: return "button";
    case AccessibleRole::Draggable: return "draggable";
    case AccessibleRole::Picture: return "picture";
    case AccessibleRole::Text: return "text";
    case AccessibleRole::Native: return "native";
    case AccessibleRole::Area: return "area";
  }
  return "";
}

void walk(Stage& stage, const WebStage& view, const DisplayObject& o, std::string& controls, std::string& texts) {
  // Returning before the children leaves out all that a hidden container holds.
  if (!o.visible()) return;
  // A control that fails this test is missing from the controls only; its text and children are
  // still visited.
  if (isControl(o) && shownAndResponsive(o)) {
    const Rect r = view.stageToCss(o.bounds(&stage));
    if (!controls.empty()) controls += ",";
    controls += "{\"role\":\"" + std::string(roleName(controlRole(o))) + "\",\"name\":" + quoted(accessibleNameOf(o)) +
                "," + box(r) + "}";
  }
  if (auto* t = dynamic_cast<const TextField*>(&o); t && !t->text().empty()) {
    if (!texts.empty()) texts += ",";
    texts += quoted(t->text());
  }
  if (auto* c = dynamic_cast<const Container*>(&o))
    for (const auto& child : c->children()) walk(stage, view, *child, controls, texts);
}

}  // namespace

std::string pageState(Stage& stage, const WebStage& view) {
  std::string controls, texts, said;
  walk(stage, view, stage, controls, texts);
  for (const std::string& a : stage.announcements()) {
    if (!said.empty()) said += ",";
    said += quoted(a);
  }
  const StageLayout& l = view.layout();
  return "{\"stage\":{" + box(view.stageToCss({0, 0, stage.stageWidth(), stage.stageHeight()})) +
         ",\"scale\":" + number(l.scale) + ",\"ratio\":" + number(l.ratio) + "},\"controls\":[" + controls +
         "],\"texts\":[" + texts + "],\"announced\":[" + said + "]}";
}

}  // namespace saltlab
