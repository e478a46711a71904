// Our own reader and renderer of the SVG the lessons' pictures are made of:
// svg with its view box, g, path, rect, circle, ellipse, line, polygon,
// polyline and text; fills and strokes with their opacities, caps and joins;
// linear and radial gradients; transforms. Anything else is passed over.
// Malformed input gives an invalid document or draws less, never more: the
// reader keeps no recursion and bounded depth.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace saltlab::soft {

class SoftCanvas;

struct SvgNode {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<int> children;
  int parent = -1;
};

class SvgDrawing : public SvgDocument {
 public:
  explicit SvgDrawing(const std::string& text);
  bool valid() const override { return valid_; }
  Rect viewBox() const override { return viewBox_; }
  // The view box drawn into `box` of the canvas's current space.
  void render(SoftCanvas& canvas, const Rect& box) const;

  const std::vector<SvgNode>& nodes() const { return nodes_; }

 private:
  std::vector<SvgNode> nodes_;  // nodes_[0] the root svg element
  std::map<std::string, int> ids_;
  bool valid_ = false;
  Rect viewBox_;
  friend struct SvgPainter;
};

}  // namespace saltlab::soft
