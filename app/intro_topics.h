// Shared pieces of the introduction's topics: the open/close frame every
// topic uses and the two text topics.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "app/mobileapp.h"

namespace saltlab {

// Where the lesson and the hint are written, and the hint's lower place on the
// board's bottom line, for topics whose pictures reach down over the usual one.
constexpr double kLessonX = 191.6, kLessonY = 77.1;
constexpr double kHintX = 219.55, kHintY = 318.45, kLowHintY = 345.5;

// Opens or closes a topic of the introduction by its flag (see togglePanel),
// hiding or showing the other four topic buttons and the next button.
void toggleTopic(mobileapp& app, bool& flag, const videobutton* self, const std::function<void()>& open,
                 const std::function<void()>& close);

// A topic that only writes a hint and a lesson, perhaps with a picture.
struct TextTopic {
  std::shared_ptr<videobutton> mobileapp::*button;
  const char* hint;
  const char* lesson;  // formulas in braces: {Cu^2+}
  const char* picture = nullptr;  // artwork shown in `example`
  Point at;                       // where the picture goes
  double scale = 1;
};
extern const TextTopic kQualitative;
extern const TextTopic kTypesOfIons;
void toggleTextTopic(mobileapp& app, const TextTopic& topic);

}  // namespace saltlab
