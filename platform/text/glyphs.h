// Large text laid from glyph pictures kept between uses. Above a size the
// toolkit fills every glyph's outline afresh each time it draws (a lesson's
// text at stage scale 6 took tens of milliseconds, a dropped frame); here
// each glyph is rasterised once per face and pixel size, ahead of use where
// the fonts in use are known, and laid on the picture by copying.
#pragma once

#include <cstddef>
#include <string>

#include "platform/backend.h"

namespace saltlab {

// Draws `text` in `font` and `colour` with its baseline's left end at
// `origin` (the canvas's own space), within `clip` (same space). Anything
// the glyph pictures cannot serve (turned text, small sizes) the canvas
// draws as usual.
void drawTextRun(Canvas& c, const Font& font, Point origin, const std::string& text, Colour64 colour,
                 const Rect& clip);

// The pixel size from which glyphs are served from pictures (the toolkit's
// own glyph pictures stop there).
constexpr double kLargeGlyphPixels = 64;

// Frames tell the scale they draw at; fonts in use tell themselves. The
// glyphs of each font's common characters at each scale in use are then
// rasterised by rasteriseGlyphsAhead.
void noteOutputScale(double pixelsPerUnit);
void noteFontInUse(const Font& font);
// Rasterises queued glyphs for up to `budgetMs` milliseconds (an idle
// moment's work); returns whether some remain.
bool rasteriseGlyphsAhead(double budgetMs);
// Lets every glyph picture go (and what was queued ahead).
void forgetGlyphPictures();

// Pieces of large text's outlines the toolkit's backend has filled so far
// (platform/qt/outline_text.h): tests see that text took that way.
size_t outlineTextPiecesFilled();

}  // namespace saltlab
