/*
 * Keeps each text field of the stage paired with an element in the page, which holds the actual
 * text; this side stores only the id, the viewport and whether it is disposed. Calls go out by id,
 * and Enter comes back through the exported function at the end, which finds the field in a static
 * map. When the stage moves, placeTextEntries() lays every live field out again.
 */
#include "platform/web/web_text_entry.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>

#include "platform/web/web_stage.h"

extern "C" {
void saltlab_text_create(int id, const char* name, int maxCharacters);
void saltlab_text_place(int id, double x, double y, double w, double h, double fontPx);
char* saltlab_text_get(int id);
void saltlab_text_set(int id, const char* text);
void saltlab_text_enable(int id, int enabled);
void saltlab_text_remove(int id);
}

namespace saltlab {

namespace {

class PageTextEntry;
std::map<int, PageTextEntry*>& entries() {
  static std::map<int, PageTextEntry*> e;
  return e;
}

class PageTextEntry : public TextEntry {
 public:
  PageTextEntry(WebStage& host, const std::string& name, int maxCharacters) : host_(host) {
    static int next = 0;
    id_ = ++next;
    // Entered before the page creates its element, so the id can be found from the start.
    entries()[id_] = this;
    saltlab_text_create(id_, name.c_str(), maxCharacters);
  }
  ~PageTextEntry() override { dispose(); }
  void setViewport(const Rect& stageRect) override {
    viewport_ = stageRect;
    place();
  }
  void place() {
    if (disposed_) return;
    Rect r = host_.stageToCss(viewport_);
    // The field's text as tall as the stage's captions beside it.
    saltlab_text_place(id_, r.x, r.y, r.width, r.height, r.height * 0.6);
  }
  std::string text() const override {
    // The text goes with the element, so it must be read before dispose(); afterwards it is empty.
    if (disposed_) return {};
    char* t = saltlab_text_get(id_);
    std::string out = t ? t : "";
    // The page hands over a heap string that is ours to free, so it must come from malloc; null is
    // read as empty text and free() accepts it.
    std::free(t);
    return out;
  }
  void setText(const std::string& text) override {
    if (!disposed_) saltlab_text_set(id_, text.c_str());
  }
  void setEnabled(bool enabled) override {
    if (!disposed_) saltlab_text_enable(id_, enabled ? 1 : 0);
  }
  void dispose() override {
    // Runs again from the destructor; the flag keeps the element from being removed twice.
    if (disposed_) return;
    disposed_ = true;
    entries().erase(id_);
    saltlab_text_remove(id_);
  }
  void submitted() {
    if (onSubmit) onSubmit();
  }

 private:
  WebStage& host_;
  int id_ = 0;
  Rect viewport_;
  bool disposed_ = false;
};

}  // namespace

std::unique_ptr<TextEntry> makePageTextEntry(WebStage& host, const std::string& name, int maxCharacters) {
  return std::make_unique<PageTextEntry>(host, name, maxCharacters);
}

void placeTextEntries() {
  for (auto& [id, e] : entries()) e->place();
}

void reportTextSubmitted(int id) {
  auto e = entries().find(id);
  if (e != entries().end()) e->second->submitted();
}

}  // namespace saltlab

// Called only from the page's script, so it has to be kept and exported explicitly or the linker
// could drop it.
extern "C" EMSCRIPTEN_KEEPALIVE void saltlab_text_submitted(int id) { saltlab::reportTextSubmitted(id); }
