/*
 * Turns the C++ calls of saltlab::page into calls of C functions that the page's script library
 * supplies. Strings cross as NUL-terminated pointers and a C++ bool as 0 or 1, while numbers and
 * pixel pointers pass unchanged. Nothing is kept here between calls.
 */
#include "platform/web/page.h"

#include <cstdlib>

extern "C" {
// C linkage keeps these names unmangled, so the script side can supply them by name.
void saltlab_page_place_canvas(double x, double y, double w, double h, int pw, int ph, uint32_t background);
void saltlab_page_present(const uint32_t* pixels, int width, int height, const int* rects, int count);
void saltlab_page_open_tab(const char* url);
char* saltlab_page_absolute_url(const char* path);
void saltlab_page_say(const char* text);
void saltlab_page_panel_create(int id);
void saltlab_page_panel_place(int id, double x, double y, double w, double h);
void saltlab_page_panel_load(int id, const char* url);
void saltlab_page_panel_remove(int id);
void saltlab_page_panel_focus(int id, int forward);
void saltlab_page_monitor_start(int id, const char* url, int interval, int timeout);
void saltlab_page_monitor_stop(int id);
}

namespace saltlab::page {

void placeCanvas(double x, double y, double width, double height, int pixelWidth, int pixelHeight,
                 uint32_t background) {
  saltlab_page_place_canvas(x, y, width, height, pixelWidth, pixelHeight, background);
}
void present(const uint32_t* pixels, int width, int height, const int* rects, int count) {
  saltlab_page_present(pixels, width, height, rects, count);
}
// The pointer is good only while the caller's string lives, so the page has to read the text
// before it returns.
void openTab(const std::string& url) { saltlab_page_open_tab(url.c_str()); }
std::string absoluteUrl(const std::string& path) {
  // The page hands over heap memory that this side must free once it is copied. A null answer
  // becomes an empty string, and free does nothing with null.
  char* text = saltlab_page_absolute_url(path.c_str());
  std::string out = text ? text : "";
  std::free(text);
  return out;
}
void say(const std::string& text) { saltlab_page_say(text.c_str()); }
void panelCreate(int id) { saltlab_page_panel_create(id); }
void panelPlace(int id, double x, double y, double width, double height) {
  saltlab_page_panel_place(id, x, y, width, height);
}
void panelLoad(int id, const std::string& url) { saltlab_page_panel_load(id, url.c_str()); }
void panelRemove(int id) { saltlab_page_panel_remove(id); }
void panelFocus(int id, bool forward) { saltlab_page_panel_focus(id, forward ? 1 : 0); }
void monitorStart(int id, const std::string& url, int intervalMs, int timeoutMs) {
  saltlab_page_monitor_start(id, url.c_str(), intervalMs, timeoutMs);
}
void monitorStop(int id) { saltlab_page_monitor_stop(id); }

}  // namespace saltlab::page
