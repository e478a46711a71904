// Fonts from TrueType files in a folder: the faces the lessons' family
// names resolve to, their metrics, lines laid out glyph by glyph (with
// kerning), glyph outlines and their coverage pictures, cached.
// Safe to use from several threads at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/soft/raster.h"

namespace saltlab::soft {

// Where the TTF files are looked for, in order (the system's font folders
// unless set; the web build sets its own).
void setFontFolders(std::vector<std::string> folders);

// The face a font's own glyphs come from (0: none found).
uint64_t faceOf(const Font& font);
FontMetrics metricsOf(const Font& font);
// Glyph indices of `text` in one face (0 where it has none).
std::vector<uint32_t> glyphsIn(uint64_t face, const std::string& text);
// A line laid out as the desktop lays it: glyphs the font lacks from the
// fallback face, positions from the line's top left.
TextLine layout(const Font& font, const std::string& text);
double advanceOf(const Font& font, const std::string& text);
// The same at a fractional pixel size (the font's own left aside).
FontMetrics metricsAt(const Font& font, double pixelSize);
TextLine layoutAt(const Font& font, double pixelSize, const std::string& text);
double advanceAt(const Font& font, double pixelSize, const std::string& text);
// The glyph's outline at `pixelSize`, its origin at `origin` (pixels, y down).
void glyphOutline(uint64_t face, double pixelSize, uint32_t glyph, Point origin, Outline& out);
// Coverage of the glyph with its origin `subX` (0, 0.25, 0.5, 0.75) right
// of a whole pixel, cached; dx, dy from that pixel.
std::shared_ptr<const GlyphPicture> glyphPicture(uint64_t face, double pixelSize, uint32_t glyph, double subX);
// The glyph's coverage as the backend hands it out (outline bounds plus a pixel).
GlyphPicture rasteriseGlyph(uint64_t face, double pixelSize, uint32_t glyph);

// UTF-8 to code points (a bad byte becomes U+FFFD).
std::vector<uint32_t> codePoints(const std::string& text);

}  // namespace saltlab::soft
