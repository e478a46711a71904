// The start screen: background, enter button and the two link buttons; the
// availability check that opens the lessons; the web panel with the local
// page and its continue button.
#include <exception>

#include "app/mobileapp.h"
#include "app/panel.h"
#include "assets/artwork.h"
#include "platform/diagnostics.h"

namespace saltlab {

void mobileapp::buildStartScreen() {
  setQuality(RenderQuality::Low);
  showstart = artwork("bgstart");
  showstart->setPosition(0, 0);
  addChild(showstart);

  lesson = make<lessonbutton>();
  lesson->setPosition(167, 343);
  addChild(lesson);
  lesson->on(PointerEventType::Click, "onlesson", [this](const PointerEvent& e) { onlesson(e); });

  onlineclassroom = make<videobutton>("online discussion of chemistry");
  onlineclassroom->setPosition(243, 36);
  addChild(onlineclassroom);
  onlineclassroom->on(PointerEventType::Click, "onlinemenu", [this](const PointerEvent& e) { onlinemenu(e); });

  zclass = make<zoomclass>();
  zclass->setPosition(400, 2);
  addChild(zclass);
  zclass->on(PointerEventType::Click, "activatezoomclass",
             [this](const PointerEvent& e) { activatezoomclass(e); });
}

void mobileapp::activatezoomclass(const PointerEvent&) {
  if (addresses.meeting.empty())
    showNoAddress();
  else if (services.browser)
    services.browser->open(addresses.meeting);
}

void mobileapp::onlinemenu(const PointerEvent&) {
  if (addresses.discussion.empty())
    showNoAddress();
  else if (services.browser)
    services.browser->open(addresses.discussion);
}

void mobileapp::onlesson(const PointerEvent&) {
  release(lesson);
  if (lessonsEntered_) return;
  // A build without a check address has nothing to wait for: the lessons
  // open as on a first report of availability.
  if (addresses.check.empty()) {
    enterLessons();
    return;
  }
  if (monitar || !services.makeMonitor) return;
  monitar = services.makeMonitor(addresses.check);
  if (!monitar) return;
  monitar->onStatus = [this] { loadstate(); };
  monitar->start();
}

void mobileapp::loadstate() {
  if (lessonsEntered_ || !monitar) return;
  if (monitar->available())
    enterLessons();
  else
    showOffline();
}

void mobileapp::enterLessons() {
  lessonsEntered_ = true;
  if (monitar)
    diag(std::string("monitor: available ") + (monitar->available() ? "true" : "false") + ", running " +
         (monitar->running() ? "true" : "false"));
  else
    diag("monitor: none, this build has no check address");
  if (services.makeWebPanel) view = services.makeWebPanel();
  if (!view) diag("web panel: none; the lessons open without it");
  init();
  if (view) {
    view->onLocationChanged = [this](const std::string& location) { onChange(location); };
    view->onLocationChanging = [this](LocationChange& e) { onChanging(e); };
    view->onError = [this](const std::string& error) { onViewError(error); };
    view->setViewport({20, 20, 320, 50});
  }
  // The page always ships; should it be missing or not copyable, the panel
  // just stays empty and the continue button still closes it.
  if (services.files) {
    std::string page = services.files->resolve(localPage);
    if (auto temp = services.files->newTemporaryFile()) {
      if (services.files->copy(page, *temp))
        local = *temp;
      else
        diag("web panel: could not copy " + page + " to " + *temp);
    }
  }
  loadLocal();

  continued = artwork("contine");
  continued->setPosition(94, 350);
  continued->setHandCursor(true);
  addChild(continued);
  continued->on(PointerEventType::Click, "changeover", [this](const PointerEvent& e) { changeover(e); });

  release(showstart);
}

void mobileapp::loadLocal() {
  if (!view || local.empty() || !services.files) return;
  try {
    view->loadUrl(services.files->urlOf(local));
  } catch (const std::exception&) {
    // a failed load leaves the panel empty; nothing to tell the student
  }
}

namespace {
TextFormat offlineFormat() { return {.font = "_san", .size = 18, .color = 0x0000FF, .bold = true, .italic = true}; }
constexpr double kNoAddressShownMs = 5000;
}  // namespace

void mobileapp::showOffline() {
  if (timeroutput) return;
  // The offline message takes its place back from a no-address note.
  release(noaddresstimer);
  release(noaddress);
  timeroutput = makeTextField(offlineFormat());
  timeroutput->setText(
      "you need internet connection \n"
      "  in order to view the content\n"
      "from the server loaded into the app");
  timeroutput->setSpoken(true);
  timeroutput->setBackground(true);
  timeroutput->setPadding(6);
  timeroutput->setPosition(60, 317);
  addChild(timeroutput);
}

// Where the offline message goes, above whatever page is shown, for a few
// seconds; a press while it shows starts its time again.
void mobileapp::showNoAddress() {
  const char* text = "no web address was set\n  for this installation";
  if (!noaddress) {
    noaddress = makeTextField(offlineFormat());
    noaddress->setText(text);
    noaddress->setBackground(true);
    noaddress->setPadding(6);
    noaddress->setPosition(60, 317);
  }
  addChild(noaddress);
  if (timeroutput) timeroutput->setVisible(false);
  announce("no web address was set for this installation");
  if (!noaddresstimer) {
    noaddresstimer = std::make_unique<Timer>(clock(), kNoAddressShownMs, 1);
    noaddresstimer->onComplete("noaddressend", [this] {
      release(noaddress);
      if (timeroutput) timeroutput->setVisible(true);
    });
  }
  noaddresstimer->stop();
  noaddresstimer->start();
}

void mobileapp::changeover(const PointerEvent&) {
  release(continued);
  if (view) {
    view->dispose();
    view.reset();
  }
}

void mobileapp::onChanging(LocationChange& e) {
  e.cancel();
  if (services.browser) services.browser->open(e.location);
}

void mobileapp::onChange(const std::string& location) {
  std::string own = (services.files && !local.empty()) ? services.files->urlOf(local) : std::string();
  if (location.empty() || location == own) return;
  if (services.browser) services.browser->open(location);
  loadLocal();
}

void mobileapp::onViewError(const std::string& error) { diag(error); }

mobileapp::StartState mobileapp::startState() const {
  if (lessonsEntered_) return continued ? StartState::WebPanel : StartState::Introduction;
  if (timeroutput) return StartState::Offline;
  return monitar ? StartState::Checking : StartState::Start;
}

}  // namespace saltlab
