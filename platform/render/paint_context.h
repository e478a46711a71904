// Inside the renderer only: what a paint call gets, and the steps a frame
// is laid from.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/stage.h"
#include "platform/surface/image.h"

namespace saltlab {

class Canvas;

// Pixels whose values a painter knows without reading them: every pixel of
// `r` is `colour` (premultiplied) once it has drawn, or, where `kept`, it
// left them as they were (the clear inside of an outline).
struct KnownPixels {
  IntRect r;
  uint32_t colour = 0;
  bool kept = false;
};

// Which parts of a picture are clear, all opaque or one opaque colour, in
// runs of kRun pixels along each row: a frame skips the clear runs (a text's
// picture is mostly clear), copies the opaque ones and fills the plain ones
// (a backdrop picture is mostly plain).
struct Coverage {
  static constexpr int kRun = 32;
  enum Kind : uint8_t { Clear, Mixed, Opaque, Plain };
  int runs = 0;                  // a row's runs
  std::vector<uint8_t> kind;     // rows x runs
  std::vector<uint32_t> colour;  // rows x runs: a plain run's pixel
  // Each row's runs joined where alike (one kind, and one colour where
  // plain), so a frame walks a row's few spans rather than its every run
  // (and reads nothing else of the coverage): row y's spans are
  // spans[rowSpans[y]] up to spans[rowSpans[y + 1]].
  struct Span {
    int from, to;  // runs [from, to) of the row
    Kind kind;     // of each of them
    uint32_t colour;  // each pixel's, where plain
  };
  std::vector<Span> spans;
  std::vector<uint32_t> rowSpans;  // rows + 1
  // The largest rectangle of whole runs that are all opaque (picture
  // pixels): laid at full opacity, the picture hides what lies beneath it
  // there, even where its edges are not opaque (a rounded panel's).
  IntRect core;
  static std::shared_ptr<const Coverage> of(const Image& picture);
  // The same, its runs wholly inside `known` (whose kept pixels are clear)
  // taken from it, not read.
  static std::shared_ptr<const Coverage> of(const Image& picture, const std::vector<KnownPixels>& known);
};

// One drawing step of a frame: a picture laid on the frame at whole pixels
// (or, for a bitmap, scaled by the frame's own loop). Every step gives each
// pixel the same value however the frame is cut into pieces, so a piece can
// be drawn again on its own.
// Folds `v` into a step's signature `h`; a double's bits, to fold.
inline uint64_t mixed(uint64_t h, uint64_t v) { return (h ^ v) * 1099511628211ull; }
inline uint64_t bitsOf(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

struct FrameItem {
  enum Kind { Blit, Scaled, Subtract };
  Kind kind = Blit;
  uint64_t key = 0;        // the object it shows
  uint64_t signature = 0;  // everything that decides its pixels
  IntRect rect;            // frame pixels it may change
  Image image;             // for a blit its top left is at rect's corner
  std::shared_ptr<const Coverage> coverage;  // of `image`, where known
  BlendMode mode = BlendMode::Normal;
  double opacity = 1;
  // Scaled: frame pixel (x, y) shows image point ((x + 0.5 - tx) / a, (y + 0.5 - ty) / d).
  double a = 1, d = 1, tx = 0, ty = 0;
  bool smooth = false;
  // Where it is one opaque colour: filled directly, and hides what lies beneath.
  IntRect solid;
  uint32_t solidColour = 0;
  // Where its pixels are all opaque (a blit at full opacity): it hides what
  // lies beneath there too.
  IntRect opaque;
};

// Pixels that a frame is drawn into: rows `stride` bytes apart, 0xFFRRGGBB,
// holding the frame pixels of `area` (its top left at `base`).
struct FrameTarget {
  uint8_t* base = nullptr;
  std::ptrdiff_t stride = 0;
  IntRect area;
};

class PaintContext {
 public:
  // `canvas` draws on `target` (none while a frame's steps are recorded).
  PaintContext(Image& target, Canvas* canvas) : image(target), canvas(canvas) {}
  Image& image;
  Canvas* canvas;
  std::optional<IntRect> clip;  // target pixels that may change, where limited
  Matrix device;         // object's own space to target pixels
  double opacity = 1;    // accumulated alpha
  bool smoothBitmaps = false;
  bool antialias = true;
  // Set while a frame's steps are collected: leaves and layers are then
  // recorded, not painted.
  std::vector<FrameItem>* record = nullptr;
  int frameWidth = 0, frameHeight = 0;  // the frame's, while recording
  const DisplayObject* current = nullptr;  // whose content is being painted

  // Draws a surface (covering `localRect` of the object's space) through
  // the current transform and opacity (a recorded step knows the surface's
  // version).
  void drawSurface(const BitmapSurface& s, const Rect& localRect, bool smooth);
  // Whether `r` (frame pixels) lies wholly outside the frame being recorded.
  bool outsideFrame(const Rect& r) const;
  // Paints a leaf's own drawing (`paintLocal` draws in the object's space,
  // within `local`). Unrotated, it is rasterised once per scale and content
  // version and blitted after that. `drawing`, where given, lets a plain
  // opaque rectangle be filled directly.
  // `shared`, where given, is a picture slot that every object showing the
  // same content shares (it never changes).
  void paintLeaf(const DisplayObject& o, const Rect& local, const std::function<void(Canvas&)>& paintLocal,
                 const Drawing* drawing = nullptr, std::shared_ptr<void>* shared = nullptr);

 private:
  // `drawn`, where given, holds every pixel of `img` that is not clear: a
  // recorded step covers only the frame pixels that can show one of them.
  void drawImageAs(const Image& img, const Rect& localRect, bool smooth, uint64_t version,
                   const IntRect* drawn = nullptr);
};

// Lays `picture` (premultiplied or opaque) on the context's image with its
// top left at pixel (atX, atY) with `mode` at `opacity`, in the renderer's
// own loops (within the context's clip); false for a plain picture that the
// canvas draws instead (on an opaque image, clipped or faded).
bool layOnto(PaintContext& ctx, const Image& picture, int atX, int atY, BlendMode mode, double opacity);
// Lays `picture` on `target` with its top left at (atX, atY), with `mode` at
// `opacity`, only within `within` (target pixels), in our own loops: as the
// toolkit's painter lays it, but for multiply where `layerMultiply` (the
// layers' own loop, whose rounding differs).
void layPicture(Image& target, const Image& picture, int atX, int atY, BlendMode mode, double opacity,
                const IntRect& within, bool layerMultiply = false);

// Draws a drawing's figures in order through the canvas's transform.
void paintDrawing(Canvas& c, const Drawing& d);
// The pixels whose values the drawing decides without reading them, drawn
// through `m` on a canvas neither clipped nor faded (none for the plain
// reference).
std::vector<KnownPixels> knownPixels(const Drawing& d, const Matrix& m);

// Renders `o` (not its placement) with `toTarget` mapping its space to the
// painter's pixels.
void renderTree(const DisplayObject& o, PaintContext& ctx, const Matrix& toTarget, double opacity);


// The steps of a frame of `stage` at `scale` pixels per unit, offset by
// `offset` pixels, for a target of `size`, in drawing order.
void recordStage(const Stage& stage, int width, int height, double scale, Point offset, std::vector<FrameItem>& out);
// Draws `items` over `areas` of `target` (an opaque RGB32 image), from the
// background up: there, the same pixels as drawing everything.
void drawRegion(Image& target, const std::vector<FrameItem>& items, const std::vector<IntRect>& areas,
                uint32_t background);
void drawRegion(const FrameTarget& target, const std::vector<FrameItem>& items, const std::vector<IntRect>& areas,
                uint32_t background);

// See setPlainRendering (frame.h).
void setPlainComposition(bool on);
bool plainComposition();


}  // namespace saltlab

namespace saltlab {
// Renders the stage into `target` (already sized) at `scale` pixels per
// unit, offset by `offset` pixels; fills the target with the stage's
// background first.
void renderStageInto(const Stage& stage, Image& target, double scale, Point offset = {});
// The keyboard focus ring as steps of the frame, over everything else
// (focus_ring.cpp): its four sides and, while the playing area has focus,
// the pins at the pointer.
void recordFocusRing(const Stage& stage, double scale, Point offset, std::vector<FrameItem>& out);
}  // namespace saltlab
