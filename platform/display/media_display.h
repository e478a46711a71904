// Display objects that show pixels: a bitmap surface, an SVG picture, a push
// button and a video frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/display/display.h"
#include "platform/surface/surface.h"

namespace saltlab {

// Shows a bitmap surface at one pixel per unit. Its box is the surface's
// whole rectangle, transparent pixels included.
class BitmapView : public DisplayObject {
 public:
  explicit BitmapView(SurfacePtr surface = nullptr, bool smoothing = false);
  const SurfacePtr& surface() const { return surface_; }
  void setSurface(SurfacePtr s) { surface_ = std::move(s); changed(); }
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool s) { smoothing_ = s; changed(); }
  Rect contentBounds() const override;
  bool hitContent(Point p) const override { return contentBounds().contains(p.x, p.y); }
  void paintContent(PaintContext& ctx) const override;

 private:
  SurfacePtr surface_;
  bool smoothing_;
};

// A vector picture from SVG text. Its own space is the SVG's user space
// (the viewBox); its box is the extent of what it draws, given by the SVG's
// viewBox unless `box` says otherwise. Rendering is cached per output scale.
class SvgPicture : public DisplayObject {
 public:
  explicit SvgPicture(std::shared_ptr<const std::string> svg);
  // Parsed documents are shared between instances of the same text.
  static std::shared_ptr<SvgPicture> fromText(std::string_view svg);
  bool valid() const;
  const std::string& source() const;  // the SVG text it shows
  Rect viewBox() const;
  Rect contentBounds() const override;
  bool hitContent(Point p) const override { return contentBounds().contains(p.x, p.y); }
  void paintContent(PaintContext& ctx) const override;
  struct Doc;

 private:
  std::shared_ptr<Doc> doc_;
};

// A push button: a rounded face with a caption, lit while the pointer is
// over it and pressed in while it is held down.
class PushButton : public Container {
 public:
  struct Look {
    uint32_t face = 0xE6E6E6, faceTop = 0xFFFFFF, edge = 0x7A7A7A, text = 0x202020;
    double radius = 4;
    std::string font = "verdana";
    double fontSize = 12;
    bool bold = false;
  };
  PushButton(std::string caption, double width, double height, Look look);
  PushButton(std::string caption, double width, double height) : PushButton(caption, width, height, Look{}) {}
  const std::string& caption() const { return caption_; }
  const Look& look() const { return look_; }
  double width() const { return w_; }
  double height() const { return h_; }
  bool pressed() const { return pressed_; }
  bool hovered() const { return hovered_; }
  void setHovered(bool h);
  Rect contentBounds() const override { return {0, 0, w_, h_}; }
  bool hitContent(Point p) const override { return contentBounds().contains(p.x, p.y); }
  void paintContent(PaintContext& ctx) const override;

 private:
  std::string caption_;
  double w_, h_;
  Look look_;
  bool pressed_ = false;
  bool hovered_ = false;
};

// Shows the latest video frame, scaled into its box.
class VideoDisplay : public DisplayObject {
 public:
  VideoDisplay(double width, double height);
  void setFrame(SurfacePtr frame) { frame_ = std::move(frame); changed(); }
  void clearFrame() { frame_.reset(); changed(); }
  const SurfacePtr& frame() const { return frame_; }
  // What feeds the display (a camera, say): kept while the display lives or
  // until it is replaced.
  void setSource(std::shared_ptr<void> source) { source_ = std::move(source); }
  double width() const { return w_; }
  double height() const { return h_; }
  Rect contentBounds() const override { return {0, 0, w_, h_}; }
  bool hitContent(Point p) const override { return contentBounds().contains(p.x, p.y); }
  void paintContent(PaintContext& ctx) const override;

 private:
  double w_, h_;
  SurfacePtr frame_;
  std::shared_ptr<void> source_;
};

}  // namespace saltlab
