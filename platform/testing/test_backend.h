// A backend without any toolkit, for tests of the lesson core: canvases
// record what they are asked to draw (and draw nothing), text is measured
// by a fixed rule, outlines are hit-tested by their own geometry, an SVG
// document knows only its view box. Linked instead of the toolkit's
// backend (saltlab_headless).
#pragma once

#include <string>
#include <vector>

namespace saltlab {

// Every canvas call since the last clear, as "name" strings in order
// ("fill", "stroke", "drawText", ...).
std::vector<std::string>& recordedPaintCalls();

// The stand-in font rule: each character advances 0.45 of the pixel size,
// ascent 0.9, descent 0.2, no leading (near a sans serif face).
constexpr double kTestAdvance = 0.45, kTestAscent = 0.9, kTestDescent = 0.2;

}  // namespace saltlab
