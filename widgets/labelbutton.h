// The pages' label buttons: a caption on a box exactly as wide as the
// caption's field and 20 high, drawn beneath the caption.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display/display.h"
#include "platform/text/text.h"

namespace saltlab {

class labelbutton : public Container {
 public:
  // Replaces the caption; the box keeps the width it was drawn with.
  void setlabel(const std::string& text);

  TextFieldPtr buttonlabel;
  TextFormat buttonformat;

 protected:
  labelbutton(const std::string& caption, uint32_t boxColor);
};

// Caption on a light grey box.
class videobutton : public labelbutton {
 public:
  explicit videobutton(const std::string& caption) : labelbutton(caption, 0xCCCCCC) {}
};

// Caption on a box of the given colour.
class chembutton : public labelbutton {
 public:
  chembutton(const std::string& caption, uint32_t color) : labelbutton(caption, color) {}
};

}  // namespace saltlab
