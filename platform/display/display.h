// The display tree: objects with placement, look and pointer listeners,
// containers with ordered children (later children are drawn above earlier
// ones), and the drawing primitives that leaves are made of.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/surface/filter.h"
#include "platform/geometry.h"

namespace saltlab {

class Container;
class Stage;
class PaintContext;

enum class BlendMode { Normal, Layer, Multiply, Screen, Add, Subtract, Overlay, Lighten, Darken, Difference, HardLight };

enum class PointerEventType { Press, Release, Click, Move };

class DisplayObject;

struct PointerEvent {
  PointerEventType type;
  DisplayObject* target = nullptr;         // the object the pointer was over
  DisplayObject* currentTarget = nullptr;  // whose listener runs now
  Point stagePosition;
};

using PointerHandler = std::function<void(const PointerEvent&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject();
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  // ---- placement ----
  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double v) { x_ = v; changed(); }
  void setY(double v) { y_ = v; changed(); }
  void setPosition(double px, double py) { x_ = px; y_ = py; changed(); }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  void setScaleX(double v) { scaleX_ = v; changed(); }
  void setScaleY(double v) { scaleY_ = v; changed(); }
  void setScale(double v) { scaleX_ = scaleY_ = v; changed(); }
  double rotation() const { return rotation_; }  // degrees, clockwise
  void setRotation(double degrees) { rotation_ = degrees; changed(); }
  Matrix localMatrix() const { return Matrix::placement(x_, y_, scaleX_, scaleY_, rotation_); }
  // From this object's space to the root's (stage) space.
  Matrix concatenatedMatrix() const;

  // ---- look ----
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; changed(); }
  double alpha() const { return alpha_; }
  void setAlpha(double a) { alpha_ = a; changed(); }
  BlendMode blendMode() const { return blend_; }
  void setBlendMode(BlendMode m) { blend_ = m; changed(); }
  const ColorTransform& colorTransform() const { return colour_; }
  void setColorTransform(const ColorTransform& t) { colour_ = t; changed(); }
  // Tint to one flat colour, keeping alpha.
  void tint(uint32_t rgb) { setColorTransform(ColorTransform::tint(rgb)); }
  const FilterList& filters() const { return filters_; }
  void setFilters(FilterList f) { filters_ = std::move(f); changed(); }

  // ---- pointer ----
  bool handCursor() const { return handCursor_; }
  void setHandCursor(bool on) { handCursor_ = on; }
  // An unresponsive object (and everything in it) takes no pointer events;
  // they go to whatever lies beneath.
  bool responsive() const { return responsive_; }
  void setResponsive(bool on) { responsive_ = on; }
  // Named listeners: adding a name twice for one type keeps one; removing a
  // name ends it even during the dispatch under way.
  void on(PointerEventType type, const std::string& name, PointerHandler h);
  // A watcher is a listener that only looks on (a diagnostic trace): it runs
  // as any listener does, but does not make the object a control.
  void watch(PointerEventType type, const std::string& name, PointerHandler h);
  void off(PointerEventType type, const std::string& name);
  bool listens(PointerEventType type, const std::string& name) const;
  // Whether a listener other than a watcher takes events of `type`.
  bool listensAny(PointerEventType type) const;
  // Runs this object's listeners of the event's type (dispatch is the stage's).
  void deliver(PointerEvent& e);

  // ---- accessibility ----
  // What assistive technology calls this control: its caption, or for a
  // picture a human name ("zinc carbonate tube"). Empty: not named.
  const std::string& accessibleName() const { return accessibleName_; }
  void setAccessibleName(std::string n) { accessibleName_ = std::move(n); }
  // Whether a press on it starts a drag (keyboard users pick it up and carry it).
  bool draggable() const { return draggable_; }
  void setDraggable(bool on) { draggable_ = on; }

  // ---- tree ----
  Container* parent() const { return parent_; }
  Stage* stage() const;
  DisplayObject* root();
  void removeFromParent();
  std::string name;  // for diagnostics only

  // ---- geometry ----
  // Everything drawn in this object and its children, whatever their
  // visibility or transparency, in `space` (nullptr: this object's own space;
  // otherwise any object of the same tree). Empty when nothing is drawn.
  Rect bounds(const DisplayObject* space = nullptr) const;
  // Own drawing only, in own space.
  virtual Rect contentBounds() const { return {}; }
  Point localToGlobal(Point p) const { return concatenatedMatrix().map(p); }
  Point globalToLocal(Point p) const { return concatenatedMatrix().inverted().map(p); }
  // The pointer's position in this object's space.
  Point pointer() const;
  // True when the stage-space bounding boxes of the two objects intersect.
  bool overlaps(const DisplayObject& other) const;

  // ---- for the runtime ----
  // Whether own drawing covers `local` (pointer hits).
  virtual bool hitContent(Point local) const;
  virtual void paintContent(PaintContext& ctx) const;
  uint64_t version() const { return version_; }
  void changed();  // placement or look changed
  // What the object itself draws changed: its cached picture is redrawn.
  void contentChanged() { contentVersion_ = nextSerial(); changed(); }
  uint64_t contentVersion() const { return contentVersion_; }
  // Unique to this object for the life of the process.
  uint64_t serial() const { return serial_; }
  // The renderer's private cache of this object's own picture.
  mutable std::shared_ptr<void> rasterCache;
  // The renderer's private cache of this object's layer (blend, tint).
  mutable std::shared_ptr<void> layerCache;

 protected:
  friend class Container;
  Container* parent_ = nullptr;

 private:
  struct Listener {
    PointerEventType type;
    std::string name;
    std::shared_ptr<PointerHandler> fn;
    bool watcher = false;
  };
  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  bool visible_ = true;
  double alpha_ = 1;
  BlendMode blend_ = BlendMode::Normal;
  ColorTransform colour_;
  FilterList filters_;
  bool handCursor_ = false;
  bool responsive_ = true;
  bool draggable_ = false;
  std::string accessibleName_;
  std::vector<Listener> listeners_;
  uint64_t serial_;
  uint64_t version_;
  uint64_t contentVersion_;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

// ---- vector drawing ----

enum class GradientType { Linear, Radial };
enum class SpreadMethod { Pad, Reflect, Repeat };

struct GradientFill {
  GradientType type = GradientType::Linear;
  std::vector<uint32_t> colors;  // RGB
  std::vector<double> alphas;    // 0..1
  std::vector<double> ratios;    // 0..255
  // Maps the gradient square (-819.2..819.2 on both axes) to drawing space;
  // see gradientBox().
  Matrix matrix;
  SpreadMethod spread = SpreadMethod::Pad;
  double focalPointRatio = 0;  // radial only, -1..1 along the gradient's x axis
};

// The matrix of a gradient that spans a box `width` x `height` at (tx, ty),
// turned by `rotation` radians about the box's centre.
Matrix gradientBox(double width, double height, double rotation = 0, double tx = 0, double ty = 0);

struct LineStyle {
  double thickness = -1;  // < 0: no line; 0: hairline
  uint32_t color = 0;
  double alpha = 1;
};

// A list of drawing commands, in the style of a pen: set a fill and a line,
// then draw figures. Each figure is filled and stroked with what was set when
// it was drawn.
class Drawing {
 public:
  void clear();
  void beginFill(uint32_t rgb, double alpha = 1);
  void beginGradientFill(const GradientFill& g);
  void endFill();
  void lineStyle(double thickness = -1, uint32_t rgb = 0, double alpha = 1);
  void drawRect(double x, double y, double w, double h);
  void drawRoundRect(double x, double y, double w, double h, double radius);
  void drawCircle(double cx, double cy, double r);
  void drawEllipse(double x, double y, double w, double h);  // bounding box
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double cx, double cy, double x, double y);  // quadratic

  bool empty() const { return figures_.empty(); }
  Rect bounds() const;  // strokes included
  bool hit(Point p) const;

  struct Segment {
    enum Kind { Move, Line, Curve } kind;
    double cx, cy, x, y;
  };
  struct Figure {
    enum Kind { Rectangle, RoundRect, Ellipse, Path } kind;
    double x = 0, y = 0, w = 0, h = 0, radius = 0;
    std::vector<Segment> path;
    std::optional<uint32_t> solid;  // rgb
    double solidAlpha = 1;
    std::optional<GradientFill> gradient;
    LineStyle line;
    bool filled() const { return solid.has_value() || gradient.has_value(); }
  };
  const std::vector<Figure>& figures() const { return figures_; }
  uint64_t version() const { return version_; }

 private:
  Figure& newFigure(Figure::Kind k);
  std::optional<uint32_t> solid_;
  double solidAlpha_ = 1;
  std::optional<GradientFill> gradient_;
  LineStyle line_;
  std::vector<Figure> figures_;
  bool pathOpen_ = false;
  uint64_t version_ = 1;
};

// A figure's box in the drawing's space, its stroke left out.
Rect figureBox(const Drawing::Figure& f);

// A leaf that shows a drawing.
class Shape : public DisplayObject {
 public:
  Drawing& graphics() { contentChanged(); return drawing_; }
  const Drawing& graphics() const { return drawing_; }
  Rect contentBounds() const override { return drawing_.bounds(); }
  bool hitContent(Point p) const override { return drawing_.hit(p); }
  void paintContent(PaintContext& ctx) const override;

 private:
  Drawing drawing_;
};

// An object with ordered children and a drawing of its own beneath them.
class Container : public DisplayObject {
 public:
  ~Container() override;
  void addChild(ObjectPtr child);  // on top; moves it from any former parent
  void addChildAt(ObjectPtr child, size_t index);
  void removeChild(DisplayObject* child);  // not a child: nothing happens
  void removeChildren();
  bool contains(const DisplayObject* o) const;  // self or descendant
  size_t numChildren() const { return children_.size(); }
  const ObjectPtr& childAt(size_t i) const { return children_.at(i); }
  std::optional<size_t> indexOf(const DisplayObject* child) const;
  const std::vector<ObjectPtr>& children() const { return children_; }
  // Whether pointer events may go to the children (else they go to this).
  bool childrenTakePointer() const { return childrenTakePointer_; }
  void setChildrenTakePointer(bool on) { childrenTakePointer_ = on; }

  Drawing& graphics() { contentChanged(); return drawing_; }
  const Drawing& graphics() const { return drawing_; }
  Rect contentBounds() const override { return drawing_.bounds(); }
  bool hitContent(Point p) const override { return drawing_.hit(p); }
  void paintContent(PaintContext& ctx) const override;

 private:
  std::vector<ObjectPtr> children_;
  Drawing drawing_;
  bool childrenTakePointer_ = true;
};

using ContainerPtr = std::shared_ptr<Container>;

// Creates an object of type T held by a shared pointer (the one way objects
// are made, so that a field or a parent can own them).
template <class T, class... A>
std::shared_ptr<T> make(A&&... args) {
  return std::make_shared<T>(std::forward<A>(args)...);
}

// Count of live display objects in the process (for leak checks).
size_t liveDisplayObjects();
// Count of objects in a tree, the root included.
size_t treeSize(const DisplayObject& root);

}  // namespace saltlab
