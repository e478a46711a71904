// Stand-ins for the runtime's services, for tests, tools and the headless
// driver: they record what is asked of them and report only when told.
#pragma once

#include <string>
#include <vector>

#include "platform/services/services.h"
#include "platform/testing/inert_media.h"

namespace saltlab {

class RecordingBrowser : public Browser {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

class ScriptedMonitor : public AvailabilityMonitor {
 public:
  void start() override { running_ = true; }
  bool available() const override { return available_; }
  bool running() const override { return running_; }
  // Reports a result, as a real monitor would after a probe.
  void report(bool available) {
    available_ = available;
    if (onStatus) onStatus();
  }

 private:
  bool available_ = false;
  bool running_ = false;
};

class InertWebPanel : public WebPanel {
 public:
  void setViewport(const Rect& r) override { viewport = r; }
  void loadUrl(const std::string& url) override {
    loads.push_back(url);
    location_ = url;
  }
  std::string location() const override { return location_; }
  void dispose() override { disposed = true; }
  Rect viewport;
  std::vector<std::string> loads;
  bool disposed = false;

 private:
  std::string location_;
};

class InertFiles : public AppFiles {
 public:
  std::string resolve(const std::string& name) override { return "/app/" + name; }
  std::optional<std::string> newTemporaryFile() override {
    if (failTemporary) return std::nullopt;
    return "/tmp/saltlab-test-" + std::to_string(++made_) + ".html";
  }
  bool copy(const std::string& from, const std::string& to) override {
    copies.push_back({from, to});
    return !failCopy;
  }
  std::string urlOf(const std::string& path) override { return "file://" + path; }
  std::vector<std::pair<std::string, std::string>> copies;
  bool failTemporary = false;
  bool failCopy = false;

 private:
  int made_ = 0;
};

// A full set of stand-ins that keeps the monitors, panels and media
// connections it made, so a test can drive them.
// A text field that is typed into by setting its text.
class InertTextEntry : public TextEntry {
 public:
  void setViewport(const Rect& r) override { viewport = r; }
  std::string text() const override { return typed; }
  void setText(const std::string& t) override { typed = t; }
  void setEnabled(bool e) override { enabled = e; }
  void dispose() override { disposed = true; }
  // Typed and Enter pressed, as a pupil would.
  void submit(const std::string& t) {
    typed = t;
    if (onSubmit) onSubmit();
  }
  std::string name, typed;
  int maxCharacters = 0;
  Rect viewport;
  bool enabled = true, disposed = false;
};

struct InertServices {
  RecordingBrowser browser;
  InertFiles files;
  InertMedia media;
  std::vector<ScriptedMonitor*> monitors;
  std::vector<InertWebPanel*> panels;
  std::vector<InertTextEntry*> entries;
  Services services() {
    Services s;
    s.browser = &browser;
    s.files = &files;
    s.media = &media;
    s.makeMonitor = [this](const std::string&) {
      auto m = std::make_unique<ScriptedMonitor>();
      monitors.push_back(m.get());
      return m;
    };
    s.makeWebPanel = [this]() {
      auto p = std::make_unique<InertWebPanel>();
      panels.push_back(p.get());
      return p;
    };
    s.makeTextEntry = [this](const std::string& name, int maxCharacters) {
      auto e = std::make_unique<InertTextEntry>();
      e->name = name;
      e->maxCharacters = maxCharacters;
      entries.push_back(e.get());
      return e;
    };
    return s;
  }
};

}  // namespace saltlab
