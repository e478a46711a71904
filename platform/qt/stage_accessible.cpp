/*
 * Shows the stage to screen readers as a tree: the window's interface is the root, its leaves
 * stand for controls, pictures and texts, native child widgets answer through their own
 * interfaces, and recent spoken notes come last. sync() reads the stage's nodes, matches them with
 * the previous entries so that leaves which stay keep their ids, and announces the differences.
 * Questions about children or focus first sync if the scene version has moved on. Leaves hold a
 * copy of their node and a weak link to the object; their actions go back to the stage as focus
 * and key presses.
 */
#include "platform/qt/stage_accessible.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>
#include <cstring>

#include "platform/display/stage.h"
#include "platform/qt/window.h"
#include "platform/surface/surface.h"
#include "platform/text/text.h"

namespace saltlab {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Made on first use and empty until observeStageAccessibility() fills it.
std::function<void(QAccessibleEvent*)>& observer() {
  static std::function<void(QAccessibleEvent*)> o;
  return o;
}

// Every event of the stage's children goes to the toolkit through here.
void announce(QAccessibleEvent* e) {
  // The observer is told first. The event lives on the sender's side and only for the call, so it
  // must not be kept.
  if (observer()) observer()(e);
  QAccessible::updateAccessibility(e);
}

// How a draggable object is told apart: its role and the movable state.
constexpr QAccessible::Role kDraggableRole = QAccessible::Graphic;

const char* kDraggableHelp = "draggable: Space picks it up, the arrow keys move it (Shift: further), "
                             "Space or Enter puts it down, Escape puts it back";
const char* kAreaHelp = "the arrow keys move the pointer (Shift: further), Enter or Space clicks where it is";

// Roles that take the focus and offer actions. A native widget is left out because its own
// interface answers for it.
bool isControlRole(AccessibleRole r) {
  return r == AccessibleRole::Button || r == AccessibleRole::Draggable || r == AccessibleRole::Area;
}

}  // namespace

// What every leaf of the window's tree answers alike: it belongs to the
// window, has no children and takes no text.
class StageLeafAccessible : public QAccessibleInterface {
 public:
  // The owner is a plain pointer: the window's interface deletes its leaves in its destructor, so
  // they do not outlive it.
  explicit StageLeafAccessible(StageWindowAccessible* owner) : owner_(owner) {}
  // With no QObject behind them, these interfaces are not released by the toolkit when something
  // is destroyed; they are registered by id and deleted by hand.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_->window(); }
  QAccessibleInterface* parent() const override { return owner_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  StageWindowAccessible* owner_;
};

// One control, picture or text of the stage.
class StageNodeAccessible : public StageLeafAccessible,
                            public QAccessibleActionInterface,
                            public QAccessibleTextInterface {
 public:
  StageNodeAccessible(StageWindowAccessible* owner, const AccessibleNode& node, std::weak_ptr<DisplayObject> object)
      : StageLeafAccessible(owner), node(node), object_(std::move(object)) {}

  // A snapshot. sync() compares it with the new node to choose the events, then overwrites it in
  // place, so the interface keeps its identity while its answers change.
  AccessibleNode node;

  // The playing area is the stage itself, which lives as long as its window.
  bool isValid() const override { return owner_ && (node.role == AccessibleRole::Area || !object_.expired()); }
  // Worked out on each question, so it follows the window when that moves or is resized.
  QRect rect() const override { return owner_->screenRect(node.box); }

  QString text(QAccessible::Text t) const override {
    // For a text, the name is the text itself.
    if (t == QAccessible::Name) return qs(node.name);
    if (t == QAccessible::Description && node.role == AccessibleRole::Area) {
      // What the page wrote while the pupil played here, else how to play.
      const std::string& heard = owner_->heardInPlay();
      return heard.empty() ? QString::fromUtf8(kAreaHelp) : qs(heard);
    }
    if (t == QAccessible::Description && node.role == AccessibleRole::Draggable)
      return node.carried ? QStringLiteral("carried: the arrow keys move it, Space or Enter puts it down, "
                                           "Escape puts it back")
                          : QString::fromUtf8(kDraggableHelp);
    return {};
  }

  QAccessible::Role role() const override {
    switch (node.role) {
      case AccessibleRole::Button: return QAccessible::Button;
      case AccessibleRole::Draggable: return kDraggableRole;
      case AccessibleRole::Picture: return QAccessible::Graphic;
      case AccessibleRole::Text: return QAccessible::StaticText;
      case AccessibleRole::Native: return QAccessible::Client;
      case AccessibleRole::Area: return QAccessible::Canvas;
    }
    return QAccessible::NoRole;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    bool control = isControlRole(node.role);
    s.focusable = control;
    // The stage remembers its focused object while the window is inactive, so the window must have
    // the focus as well.
    s.focused = control && node.focused && owner_->stageWindow()->hasFocus();
    s.movable = node.role == AccessibleRole::Draggable;
    // Carrying shows as pressed; sync() announces the change of both this and the description.
    s.pressed = node.carried;
    s.readOnly = node.role == AccessibleRole::Text;
    s.multiLine = node.role == AccessibleRole::Text && node.name.find('\n') != std::string::npos;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    bool control = isControlRole(node.role);
    // The cast comes before the conversion to void*: with several bases, each interface sits at
    // its own address inside the object, and a plain `this` would point at the wrong one.
    if (t == QAccessible::ActionInterface && control) return static_cast<QAccessibleActionInterface*>(this);
    if (t == QAccessible::TextInterface && node.role == AccessibleRole::Text)
      return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
  }

  // ---- actions: what its keys do ----
  QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
  // Any name moves the focus here; only the press action then sends a key.
  void doAction(const QString& name) override {
    // The object may have gone since the reader last looked.
    if (!isValid()) return;
    Stage& stage = owner_->stageWindow()->stage();
    auto o = object_.lock();
    // Must come before the key, which goes to whatever has the focus. The playing area stands for
    // the stage itself.
    stage.focus().focus(node.role == AccessibleRole::Area ? &stage : o.get());
    if (name == pressAction()) {
      bool drags = node.role == AccessibleRole::Draggable;
      // The same key picks a draggable up and puts it down, so pressing a carried one drops it.
      stage.keyDown(drags ? Key::Space : Key::Enter);
    }
    owner_->stageWindow()->update();
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == pressAction()) return {node.role == AccessibleRole::Draggable ? "Space" : "Return"};
    if (name == setFocusAction()) return {"Tab"};
    return {};
  }
  QString localizedActionDescription(const QString& name) const override {
    if (name == pressAction() && node.role == AccessibleRole::Draggable)
      return node.carried ? QStringLiteral("puts it down here") : QStringLiteral("picks it up");
    if (name == pressAction() && node.role == AccessibleRole::Area) return QStringLiteral("clicks at the pointer");
    return QAccessibleActionInterface::localizedActionDescription(name);
  }

  // ---- text: read only, no selection ----
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // The end is exclusive: text(2, 5) gives the three characters at 2, 3 and 4. Offsets count
  // UTF-16 units.
  QString text(int start, int end) const override { return all().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(all().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return around(offset, type, start, end);
  }
  // Finds the unit at the offset, then the one holding the character just before its start. By
  // characters in "abc", offset 1 is the unit 1 to 2, so the answer is around(0), "a".
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    int s, e;
    around(offset, type, &s, &e);
    if (s <= 0) {
      *start = *end = 0;
      return {};
    }
    return around(s - 1, type, start, end);
  }
  // The mirror of textBeforeOffset(): the unit's end is where the next one begins. By characters
  // in "abc", offset 1 ends at 2, so the answer is "c".
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    int s, e;
    around(offset, type, &s, &e);
    if (e >= characterCount()) {
      *start = *end = characterCount();
      return {};
    }
    return around(e, type, start, end);
  }

 private:
  QString all() const { return qs(node.name); }
  QString around(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
    QString t = all();
    // Readers may ask past either end. The position after the last character is allowed, as a
    // cursor can stand there.
    offset = std::clamp(offset, 0, static_cast<int>(t.size()));
    // Without a boundary the unit is the whole text.
    if (type == QAccessible::NoBoundary) {
      *start = 0;
      *end = static_cast<int>(t.size());
      return t;
    }
    // The toolkit's boundary search needs a document cursor. A newline becomes a paragraph break
    // that takes one position, so document positions match offsets in the string.
    QTextDocument doc(t);
    QTextCursor cursor(&doc);
    cursor.setPosition(offset);
    auto [s, e] = QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
    *start = s;
    *end = e;
    // Cut from the string and not from the document, so newlines come back as written.
    return t.mid(s, e - s);
  }

  // Weak, so that the tree does not keep a removed object alive; isValid() turns false once it is
  // gone.
  std::weak_ptr<DisplayObject> object_;
};

// A sentence spoken once: a notification of the window, shown with its text.
class StageNoteAccessible : public StageLeafAccessible {
 public:
  StageNoteAccessible(StageWindowAccessible* owner, QString text) : StageLeafAccessible(owner), text_(std::move(text)) {}
  bool isValid() const override { return owner_ != nullptr; }
  QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? text_ : QString(); }
  // A note has no place on the screen.
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    return s;
  }

 private:
  QString text_;
};

StageWindowAccessible::StageWindowAccessible(StageWindow* window) : QAccessibleWidget(window, QAccessible::Window) {}

// Native entries have id 0 and are skipped: their interfaces belong to their widgets.
StageWindowAccessible::~StageWindowAccessible() {
  for (auto& e : entries_)
    if (e.id) QAccessible::deleteAccessibleInterface(e.id);
  for (auto id : notes_) QAccessible::deleteAccessibleInterface(id);
}

// Adds to `out` and speaks nothing itself; sync() joins what is gathered. A field going from "3"
// to "7" gives both, while "7" leaving and returning gives nothing more.
void StageWindowAccessible::speakText(const std::shared_ptr<DisplayObject>& field, const std::string& text,
                                      std::vector<std::string>& out) {
  // A text is said once, however often it leaves the tree and comes back
  // (covered by a carried strip, say), until its field is emptied.
  std::erase_if(said_, [](const auto& s) {
    // A freed field locks to null and goes with the emptied ones, so the list does not grow with
    // objects long gone.
    auto f = std::dynamic_pointer_cast<TextField>(s.first.lock());
    return !f || f->text().empty();
  });
  for (auto& [f, last] : said_)
    if (f.lock() == field) {
      if (last == text) return;
      last = text;
      out.push_back(text);
      return;
    }
  said_.emplace_back(field, text);
  out.push_back(text);
}

// Speaks nothing yet: the next sync() takes what waits.
void StageWindowAccessible::queue(const std::string& text) {
  if (text.empty()) return;
  // With no reader listening nothing syncs: only the latest few wait.
  constexpr size_t kWaiting = 16;
  // The seventeenth sentence pushes out the oldest.
  if (pending_.size() == kWaiting) pending_.erase(pending_.begin());
  pending_.push_back(text);
}

void StageWindowAccessible::say(const std::string& text) {
  // A notification that shows is what Orca speaks of a window it is not
  // focused in (a text inserted into a label it drops, and a changed name
  // or description reaches it without the new text). A new one for each
  // sentence, so a reader that asks for its name later still hears it.
  auto* note = new StageNoteAccessible(this, qs(text));
  // Registering hands the interface to the toolkit; from here on it is reached and deleted through
  // its id.
  notes_.push_back(QAccessible::registerAccessibleInterface(note));
  QAccessibleEvent created(note, QAccessible::ObjectCreated);
  announce(&created);
  QAccessibleEvent shown(note, QAccessible::ObjectShow);
  announce(&shown);
  constexpr size_t kKeptNotes = 4;
  // Only now, with the new note announced, does the oldest beyond four go. It is announced as gone
  // while its interface still exists to be asked.
  while (notes_.size() > kKeptNotes) {
    if (QAccessibleInterface* old = QAccessible::accessibleInterface(notes_.front())) {
      QAccessibleEvent gone(old, QAccessible::ObjectDestroyed);
      announce(&gone);
    }
    QAccessible::deleteAccessibleInterface(notes_.front());
    notes_.erase(notes_.begin());
  }
}

// The cast holds because the constructor takes nothing but a StageWindow.
StageWindow* StageWindowAccessible::stageWindow() const { return static_cast<StageWindow*>(widget()); }

QRect StageWindowAccessible::screenRect(const Rect& box) const {
  StageWindow* w = stageWindow();
  // Rounds outwards, so partly covered pixels count: 10.4 to 20.2 becomes 10 to 21.
  QRect local = w->stageToWidget(box).toAlignedRect();
  return QRect(w->mapToGlobal(local.topLeft()), local.size());
}

// The key is only compared as an address and not followed, so one left over from a destroyed
// widget simply finds nothing.
QWidget* StageWindowAccessible::nativeWidget(const void* key) const {
  for (QWidget* c : stageWindow()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (c == key) return c;
  return nullptr;
}

// Null when the interface or the native widget is gone; callers have to check.
QAccessibleInterface* StageWindowAccessible::interfaceOf(const Entry& e) const {
  if (e.id) return QAccessible::accessibleInterface(e.id);
  QWidget* w = nativeWidget(e.native);
  return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

void StageWindowAccessible::syncIfStale() const {
  // The toolkit's questions are const, yet the tree is brought up to date only when one is asked,
  // hence the cast.
  if (syncedScene_ != sceneVersion()) const_cast<StageWindowAccessible*>(this)->sync();
}

int StageWindowAccessible::childCount() const {
  syncIfStale();
  return static_cast<int>(entries_.size() + notes_.size());
}

QAccessibleInterface* StageWindowAccessible::child(int index) const {
  syncIfStale();
  int n = static_cast<int>(entries_.size());
  // Entries come first, then notes: with 5 entries and 2 notes, index 6 is notes_[1].
  // indexOfChild() has to number them the same way.
  if (index >= n && index < n + static_cast<int>(notes_.size())) return QAccessible::accessibleInterface(notes_[index - n]);
  if (index < 0 || index >= n) return nullptr;
  return interfaceOf(entries_[index]);
}

int StageWindowAccessible::indexOfChild(const QAccessibleInterface* child) const {
  syncIfStale();
  for (size_t i = 0; i < entries_.size(); ++i)
    if (interfaceOf(entries_[i]) == child) return static_cast<int>(i);
  for (size_t i = 0; i < notes_.size(); ++i)
    if (QAccessible::accessibleInterface(notes_[i]) == child) return static_cast<int>(entries_.size() + i);
  return -1;
}

QAccessibleInterface* StageWindowAccessible::childAt(int x, int y) const {
  syncIfStale();
  // The topmost: the last in stacking order is not known here; prefer controls.
  // The playing area lies under everything: it is found where nothing else is.
  QAccessibleInterface *found = nullptr, *area = nullptr;
  // The first hit stands until a control or native widget replaces it. A button over a picture
  // wins in either order, and of two overlapping controls the later one does.
  for (auto& e : entries_) {
    QAccessibleInterface* i = interfaceOf(e);
    if (!i || !i->rect().contains(x, y)) continue;
    if (e.node.role == AccessibleRole::Area)
      area = i;
    else if (!found || e.node.role == AccessibleRole::Button || e.node.role == AccessibleRole::Draggable ||
             e.node.role == AccessibleRole::Native)
      found = i;
  }
  return found ? found : area;
}

QAccessibleInterface* StageWindowAccessible::focusChild() const {
  syncIfStale();
  for (auto& e : entries_)
    if (e.node.focused) {
      QAccessibleInterface* i = interfaceOf(e);
      // A native widget may have a focused part inside it; if it names none, the widget itself is
      // the answer.
      if (e.native && i) return i->focusChild() ? i->focusChild() : i;
      return i;
    }
  return nullptr;
}

QString StageWindowAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return stageWindow()->windowTitle();
  return QAccessibleWidget::text(t);
}

void StageWindowAccessible::sync() {
  // Announcing lets a reader ask questions at once, and these may lead back here while the entries
  // are half built.
  if (syncing_) return;
  syncing_ = true;
  // Noted before the nodes are read, so a change of the scene during the sync leaves it stale and
  // the next question syncs again.
  syncedScene_ = sceneVersion();
  std::vector<AccessibleNode> nodes = stageWindow()->stage().focus().nodes();
  std::vector<Entry> next;
  next.reserve(nodes.size());
  // An old entry is matched at most once, so two nodes of one object cannot claim the same
  // interface.
  std::vector<bool> kept(entries_.size(), false);
  std::vector<std::unique_ptr<QAccessibleEvent>> events;  // sent once the children are in place
  // While the playing area has focus, what the page writes is told through
  // it too: a screen reader speaks a change to the focused object, where it
  // may pass over text appearing elsewhere.
  bool playing = std::any_of(nodes.begin(), nodes.end(),
                             [](auto& n) { return n.role == AccessibleRole::Area && n.focused; });
  std::string heard;
  // Taken whole; a sentence queued while this runs waits for the next sync.
  std::vector<std::string> spoken = std::move(pending_);  // what was announced, then what was written
  pending_.clear();
  // Gathers the written text for the playing area's description, one line each, and does nothing
  // while the area lacks the focus.
  auto hear = [&](const std::string& text) {
    if (!playing || text.empty()) return;
    if (!heard.empty()) heard += '\n';
    heard += text;
  };
  for (auto& n : nodes) {
    // Null if there is no object or no shared_ptr owns it. Such a node matches no earlier entry
    // unless it is native or the area.
    std::shared_ptr<DisplayObject> obj = n.object ? n.object->weak_from_this().lock() : nullptr;
    size_t found = entries_.size();
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (kept[i]) continue;
      const Entry& e = entries_[i];
      // What identity means depends on the node: the widget's address for a native one, the role
      // alone for the area, the same living object for the rest.
      bool same = n.native                          ? e.native == n.native
                  : n.role == AccessibleRole::Area ? e.node.role == n.role
                                                   : (obj && e.object.lock() == obj);
      // An object that changes its role, from picture to button say, counts as a new child, and
      // its old interface is dropped below.
      if (same && e.node.role == n.role) {
        found = i;
        break;
      }
    }
    Entry entry;
    entry.object = obj;
    entry.native = n.native;
    entry.node = n;
    if (found < entries_.size()) {
      kept[found] = true;
      Entry& old = entries_[found];
      entry.id = old.id;
      // The cast holds because only StageNodeAccessible is registered under an entry's id. Native
      // entries have id 0 and skip the comparison.
      if (auto* iface = static_cast<StageNodeAccessible*>(old.id ? QAccessible::accessibleInterface(old.id) : nullptr)) {
        // Copied before the overwrite: the tests below need the old name, box and carried state,
        // and the text event sends the old wording with the new.
        AccessibleNode before = iface->node;
        iface->node = n;
        if (n.role == AccessibleRole::Text && n.spoken && before.name != n.name) speakText(obj, n.name, spoken);
        if (n.role == AccessibleRole::Text && before.name != n.name) hear(n.name);
        if (n.role == AccessibleRole::Text && before.name != n.name)
          events.push_back(std::make_unique<QAccessibleTextUpdateEvent>(iface, 0, qs(before.name), qs(n.name)));
        else if (before.name != n.name)
          events.push_back(std::make_unique<QAccessibleEvent>(iface, QAccessible::NameChanged));
        if (before.box != n.box) events.push_back(std::make_unique<QAccessibleEvent>(iface, QAccessible::LocationChanged));
        // Carrying alters both the pressed state and the help text, so each is announced.
        if (before.carried != n.carried) {
          QAccessible::State changed;
          changed.pressed = true;
          events.push_back(std::make_unique<QAccessibleStateChangeEvent>(iface, changed));
          events.push_back(std::make_unique<QAccessibleEvent>(iface, QAccessible::DescriptionChanged));
        }
      }
    } else if (!n.native) {
      auto* iface = new StageNodeAccessible(this, n, obj);
      entry.id = QAccessible::registerAccessibleInterface(iface);
      events.push_back(std::make_unique<QAccessibleEvent>(iface, QAccessible::ObjectCreated));
      if (n.role == AccessibleRole::Text) {
        hear(n.name);
        if (n.spoken) speakText(obj, n.name, spoken);
        events.push_back(std::make_unique<QAccessibleTextInsertEvent>(iface, 0, qs(n.name)));
      }
    }
    next.push_back(std::move(entry));
  }
  // What went: announced while it can still be asked about, then dropped.
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Native entries have no id of ours, and nothing is announced or deleted for them here.
    if (kept[i] || !entries_[i].id) continue;
    if (QAccessibleInterface* iface = QAccessible::accessibleInterface(entries_[i].id)) {
      if (entries_[i].node.role == AccessibleRole::Text) {
        QAccessibleTextRemoveEvent removed(iface, 0, qs(entries_[i].node.name));
        announce(&removed);
      }
      QAccessibleEvent gone(iface, QAccessible::ObjectDestroyed);
      announce(&gone);
    }
    // Only after the events, which point at this interface. `entries_` still holds the old list
    // here, so a reader can still find the child's index.
    QAccessible::deleteAccessibleInterface(entries_[i].id);
  }
  entries_ = std::move(next);
  if (!playing) {
    // Once the focus leaves the area, its description goes back to the help on how to play.
    heard_.clear();
  } else if (!heard.empty()) {  // written anew, if the same as before too
    // Replaced only when something new was written; otherwise the last text stays as the
    // description.
    heard_ = heard;
    for (auto& e : entries_)
      if (e.node.role == AccessibleRole::Area && e.id)
        events.push_back(std::make_unique<QAccessibleEvent>(QAccessible::accessibleInterface(e.id),
                                                            QAccessible::DescriptionChanged));
  }
  // Sent with the new entries in place, so a reader that asks back finds each child at its index,
  // and with syncing_ still set, so no nested sync deletes an interface an event points at.
  for (auto& e : events) announce(e.get());
  syncing_ = false;
  // One sentence for all that one moment brought: a second would cut the
  // first short.
  // Each piece its own sentence, so that a reader pauses between them.
  std::string said;
  for (auto& t : spoken) {
    // A full stop is added only where a piece lacks closing punctuation: "Well done" and "Try 5"
    // become "Well done.", a line break and "Try 5".
    if (!said.empty()) said += std::string(std::strchr(".!?:;", said.back()) ? "" : ".") + "\n";
    said += t;
  }
  // After syncing_ is cleared, so questions raised by the note can sync again.
  if (!said.empty()) say(said);
}

void StageWindowAccessible::focusMoved() {
  // First, so that the focused flags read below are the current ones.
  sync();
  // The stage's focus is not the user's while another window has it.
  if (!stageWindow()->hasFocus()) return;
  for (auto& e : entries_)
    if (e.node.focused && e.id)
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(e.id)) {
        // Native entries have no id and are passed over above, so no focus event is sent here for
        // them.
        QAccessibleEvent ev(iface, QAccessible::Focus);
        announce(&ev);
      }
}

namespace {

QAccessibleInterface* stageFactory(const QString& className, QObject* object) {
  // The name is the one the toolkit's meta-object gives, namespace included. Null for other
  // classes leaves them to the toolkit's other factories.
  if (className == QLatin1String("saltlab::StageWindow"))
    if (auto* w = qobject_cast<StageWindow*>(object)) return new StageWindowAccessible(w);
  return nullptr;
}

}  // namespace

// Replaces the previous observer; an empty function removes it.
void observeStageAccessibility(std::function<void(QAccessibleEvent*)> f) { observer() = std::move(f); }

// Has to run before a reader first asks about the window: the toolkit keeps the interface it made
// for an object, and would go on using a plain one.
void installStageAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(stageFactory);
}

}  // namespace saltlab
