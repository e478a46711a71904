// What the C++ side asks of the page (platform/web/page_library.js, run in
// the page's own scripts, site/*.js). Strings are UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace saltlab::page {

// The canvas at (x, y) of the page, width x height CSS pixels, holding
// pixelWidth x pixelHeight device pixels; the page's background (0xRRGGBB)
// around it.
void placeCanvas(double x, double y, double width, double height, int pixelWidth, int pixelHeight,
                 uint32_t background);
// Shows `count` rectangles (x, y, width, height in `rects`) of the frame of
// width x height pixels at `pixels` (bytes R, G, B, A).
void present(const uint32_t* pixels, int width, int height, const int* rects, int count);
// A new tab with `url`, inside the pupil's gesture where there is one.
void openTab(const std::string& url);
// `path` as an address of the page's own origin.
std::string absoluteUrl(const std::string& path);

// Said to a screen reader through the page's live region.
void say(const std::string& text);

// The web panel: a same-origin frame over the canvas.
void panelCreate(int id);
void panelPlace(int id, double x, double y, double width, double height);
void panelLoad(int id, const std::string& url);
void panelRemove(int id);
// The keyboard goes into the frame: to its first element (forward) or last.
void panelFocus(int id, bool forward);

// The availability monitor's probes (fetch), every `intervalMs`.
void monitorStart(int id, const std::string& url, int intervalMs, int timeoutMs);
void monitorStop(int id);

}  // namespace saltlab::page
