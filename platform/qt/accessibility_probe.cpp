/*
 * Reads a stage window through QAccessible and turns what it finds into plain strings. Reading
 * children and running actions query the window's interface afresh on each call, and a window
 * without one gives an empty result or false. Event recording goes through the file-wide g_lines,
 * because the observer is a plain function that carries no state. So only one AccessibilityEvents
 * may live at a time: a second would clear the list they share, and the first destroyed would end
 * recording for both.
 */
#include "platform/qt/accessibility_probe.h"

#include <QAccessible>

#include "platform/qt/stage_accessible.h"
#include "platform/qt/window.h"

namespace saltlab {

namespace {

std::string roleName(QAccessible::Role r) {
  switch (r) {
    case QAccessible::Button: return "button";
    case QAccessible::Graphic: return "graphic";
    case QAccessible::StaticText: return "static text";
    case QAccessible::Client: return "client";
    case QAccessible::Window: return "window";
    case QAccessible::Grip: return "grip";
    case QAccessible::Canvas: return "canvas";
    case QAccessible::Notification: return "notification";
    default: return "role " + std::to_string(static_cast<int>(r));
  }
}

std::string eventName(QAccessible::Event e) {
  switch (e) {
    case QAccessible::Focus: return "focus";
    case QAccessible::ObjectCreated: return "created";
    case QAccessible::ObjectDestroyed: return "destroyed";
    case QAccessible::NameChanged: return "name-changed";
    case QAccessible::DescriptionChanged: return "description-changed";
    case QAccessible::StateChanged: return "state-changed";
    case QAccessible::LocationChanged: return "location-changed";
    case QAccessible::TextInserted: return "text-inserted";
    case QAccessible::TextRemoved: return "text-removed";
    case QAccessible::TextUpdated: return "text-updated";
    case QAccessible::ObjectShow: return "shown";
    default: return "event " + std::to_string(static_cast<int>(e));
  }
}

// Qt's cache owns the interface returned, so callers must not delete it.
QAccessibleInterface* windowInterface(StageWindow& w) { return QAccessible::queryAccessibleInterface(&w); }

// Null while nothing is being recorded; record() and lines() both test for that.
std::vector<std::string>* g_lines = nullptr;

void record(QAccessibleEvent* e) {
  if (!g_lines) return;
  // Without an interface the line stays the bare event name, plus any text.
  QAccessibleInterface* i = e->accessibleInterface();
  std::string line = eventName(e->type());
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + a temporary string.
  if (i) line.append(" ").append(roleName(i->role())).append(" ").append(i->text(QAccessible::Name).toStdString());
  if (e->type() == QAccessible::TextInserted)
    line += ": " + static_cast<QAccessibleTextInsertEvent*>(e)->textInserted().toStdString();
  // An update carries both old and new text; only the new text is recorded.
  if (e->type() == QAccessible::TextUpdated)
    line += ": " + static_cast<QAccessibleTextUpdateEvent*>(e)->textInserted().toStdString();
  if (e->type() == QAccessible::TextRemoved)
    line += ": " + static_cast<QAccessibleTextRemoveEvent*>(e)->textRemoved().toStdString();
  g_lines->push_back(line);
}

}  // namespace

std::vector<AccessibleItem> accessibleChildren(StageWindow& window) {
  std::vector<AccessibleItem> out;
  QAccessibleInterface* w = windowInterface(window);
  if (!w) return out;
  for (int i = 0; i < w->childCount(); ++i) {
    QAccessibleInterface* c = w->child(i);
    if (!c) continue;
    AccessibleItem item;
    item.role = roleName(c->role());
    item.name = c->text(QAccessible::Name).toStdString();
    item.description = c->text(QAccessible::Description).toStdString();
    QAccessible::State s = c->state();
    item.focusable = s.focusable;
    item.focused = s.focused;
    item.movable = s.movable;
    item.pressed = s.pressed;
    // Not every interface offers actions; without them the item's list stays empty.
    if (auto* a = c->actionInterface())
      for (const QString& n : a->actionNames()) item.actions.push_back(n.toStdString());
    out.push_back(std::move(item));
  }
  return out;
}

std::string accessibleWindow(StageWindow& window) {
  QAccessibleInterface* w = windowInterface(window);
  return w ? roleName(w->role()) + " " + w->text(QAccessible::Name).toStdString() : std::string();
}

bool accessibleAction(StageWindow& window, const std::string& name, const std::string& action) {
  QAccessibleInterface* w = windowInterface(window);
  if (!w) return false;
  for (int i = 0; i < w->childCount(); ++i) {
    QAccessibleInterface* c = w->child(i);
    // A child of the right name but without actions is passed over, and the search goes on. True
    // means the action was handed over, not that it had an effect: doAction() reports nothing
    // back.
    if (!c || c->text(QAccessible::Name).toStdString() != name || !c->actionInterface()) continue;
    c->actionInterface()->doAction(QString::fromStdString(action));
    return true;
  }
  return false;
}

AccessibilityEvents::AccessibilityEvents(StageWindow& window) : window_(window) {
  static std::vector<std::string> lines;
  // The list is static and keeps an earlier recorder's lines, hence the first clear. sync() runs
  // before the observer is attached, so changes already pending are not counted as new; the second
  // clear drops what it adds if g_lines already points here.
  lines.clear();
  sync();
  lines.clear();
  g_lines = &lines;
  observeStageAccessibility(record);
}

AccessibilityEvents::~AccessibilityEvents() {
  observeStageAccessibility(nullptr);
  g_lines = nullptr;
}

void AccessibilityEvents::sync() {
  // The cast fails on a null interface or one of another class, and then nothing is synced.
  if (auto* a = dynamic_cast<StageWindowAccessible*>(windowInterface(window_))) a->sync();
}

const std::vector<std::string>& AccessibilityEvents::lines() const {
  static const std::vector<std::string> none;
  // A reference to the live list, not a snapshot: it grows with later events, so copy it to
  // compare before and after.
  return g_lines ? *g_lines : none;
}

}  // namespace saltlab
