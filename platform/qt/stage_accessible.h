// The stage window as assistive technology sees it: one accessible child per
// control, named picture and text of the stage (StageFocus::nodes), in
// reading order, and the native views over the stage with their own
// accessibility. Focus moves, new and vanished controls, renamed controls and
// changed texts are announced as they happen. What is announced on the stage
// and what is written into a spoken text field is said through a
// notification of the window, once per sync, in that order.
#pragma once

#include <QAccessibleWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/focus.h"

namespace saltlab {

class StageWindow;
class StageNodeAccessible;

class StageWindowAccessible : public QAccessibleWidget {
 public:
  explicit StageWindowAccessible(StageWindow* window);
  ~StageWindowAccessible() override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  QString text(QAccessible::Text t) const override;

  // Brings the children up to date with the stage, announcing what changed.
  void sync();
  // The stage's focus moved: announce it.
  void focusMoved();
  // Has `text` spoken with the next sync (Stage::announce), together with
  // the spoken texts written since the last.
  void queue(const std::string& text);

  StageWindow* stageWindow() const;
  // The texts the page wrote last while its playing area had focus (empty:
  // none since focus came there).
  const std::string& heardInPlay() const { return heard_; }
  // Stage units to screen pixels.
  QRect screenRect(const Rect& stageBox) const;

 private:
  struct Entry {
    std::weak_ptr<DisplayObject> object;
    const void* native = nullptr;
    AccessibleNode node;
    QAccessible::Id id = 0;  // our interface; 0 for a native view
  };
  void syncIfStale() const;
  QAccessibleInterface* interfaceOf(const Entry& e) const;
  QWidget* nativeWidget(const void* key) const;

  std::vector<Entry> entries_;
  void say(const std::string& text);
  void speakText(const std::shared_ptr<DisplayObject>& field, const std::string& text, std::vector<std::string>& out);
  std::vector<QAccessible::Id> notes_;  // what was said last, oldest first
  std::vector<std::string> pending_;    // announced, not said yet
  // The spoken fields with text, and the text said last of each.
  std::vector<std::pair<std::weak_ptr<DisplayObject>, std::string>> said_;
  std::string heard_;
  uint64_t syncedScene_ = 0;
  bool syncing_ = false;
};

// Installs the factory that gives stage windows the interface above.
void installStageAccessibility();
// Sees every event the stage windows hand to the toolkit (tests; nullptr: none).
void observeStageAccessibility(std::function<void(QAccessibleEvent*)> f);

}  // namespace saltlab
